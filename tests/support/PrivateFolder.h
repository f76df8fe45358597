#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <string>
#include <unistd.h>

namespace echovane::testing
{
/** A folder of the system's temporary folder that no other process can hold: mkdtemp creates it
    under a name that did not exist, in one step, so test processes started at the same moment
    never share one (a name first checked and then created could be taken in between). Removed
    with everything in it when it goes. */
class PrivateFolder final
{
public:
    explicit PrivateFolder (const std::string& prefix)
        : folder (make (prefix))
    {
    }

    ~PrivateFolder() { folder.deleteRecursively(); }

    PrivateFolder (const PrivateFolder&) = delete;
    PrivateFolder& operator= (const PrivateFolder&) = delete;

    const juce::File& getFile() const { return folder; }

private:
    static juce::File make (const std::string& prefix)
    {
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "-XXXXXX").getFullPathName().toStdString();

        if (::mkdtemp (pattern.data()) == nullptr)
            throw std::runtime_error ("cannot make a private folder in the temporary folder");

        return juce::File (pattern);
    }

    const juce::File folder;
};
} // namespace echovane::testing
