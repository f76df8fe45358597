/*
 * A minimal VST3 host built directly on the SDK interfaces. Vst3Module opens the binary with
 * dlopen, calls ModuleEntry and takes the factory; PluginInstance creates the component and
 * controller from that factory, initialises them and connects them. StereoBlock owns stereo float
 * buffers and a ProcessData that points into them, and MemoryStream carries state bytes in both
 * directions. Each required call goes through check, which throws HostError on any answer other
 * than kResultOk. Construction and destruction follow a fixed order: the module outlives its
 * instances, and each instance undoes its setup in reverse.
 */
#include "RawVst3Host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <limits>

namespace echovane::rawhost
{
namespace
{
using namespace Steinberg;

// Used by parameterId to compare controller titles with the titles tests ask for; a unit of 128 or
// more becomes '?', and the copy stops at the terminator or after 128 units.
std::string utf8Title (const Vst::String128 title)
{
    // Parameter titles are plain ASCII; anything else would not match a title we ask for anyway.
    std::string result;

    for (int i = 0; i < 128 && title[i] != 0; ++i)
        result += title[i] < 128 ? static_cast<char> (title[i]) : '?';

    return result;
}

// Asks an object for an interface and returns it with the reference that a successful
// queryInterface adds, which the caller must release. It returns null for a null object or a
// refusal.
template<typename Interface>
Interface* queried (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Turns any answer other than kResultOk into a HostError that names the call and the numeric
// result. In VST3, kResultTrue has the same value as kResultOk, so a true answer passes.
void check (tresult result, const char* call)
{
    if (result != kResultOk)
        throw HostError (std::string (call) + " answered " + std::to_string (result));
}
} // namespace

//==============================================================================
Vst3Module::Vst3Module (const std::string& binaryPath)
{
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here rather than
    // during a test; RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
    handle = ::dlopen (binaryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        throw HostError ("dlopen failed: " + std::string (::dlerror()));

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (*) ();
    // On Linux, ModuleEntry receives the library handle.
    auto entry = reinterpret_cast<EntryFunction> (::dlsym (handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<FactoryFunction> (::dlsym (handle, "GetPluginFactory"));

    if (entry == nullptr || getFactory == nullptr || ! entry (handle))
        throw HostError ("the module has no working ModuleEntry or GetPluginFactory");

    // Set only after ModuleEntry has succeeded, so the destructor calls ModuleExit only for a
    // module that was actually entered.
    entered = true;
    pluginFactory = getFactory();

    if (pluginFactory == nullptr)
        throw HostError ("GetPluginFactory returned nothing");
}

// Teardown runs in reverse: the factory reference is released first, then ModuleExit runs while
// the code is still loaded, and dlclose comes last.
Vst3Module::~Vst3Module()
{
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (entered)
        if (auto exitModule = reinterpret_cast<bool (*)()> (::dlsym (handle, "ModuleExit")))
            exitModule();

    if (handle != nullptr)
        ::dlclose (handle);
}

// Returns the first class whose category matches, copying its 16-byte cid; classes whose info is
// refused are skipped. It throws if no class matches.
std::array<char, 16> Vst3Module::classId (const char* category) const
{
    for (int32 i = 0; i < pluginFactory->countClasses(); ++i)
    {
        PClassInfo info;

        if (pluginFactory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
        {
            std::array<char, 16> id{};
            std::memcpy (id.data(), info.cid, id.size());
            return id;
        }
    }

    throw HostError (std::string ("the module has no class of category ") + category);
}

//==============================================================================
tresult PLUGIN_API HostApplication::getName (Vst::String128 nameToFill)
{
    // Each byte of the name is widened to a TChar without UTF-8 decoding. At most 127 are copied,
    // so a 200-character name yields 127 characters and a terminator at index 127.
    size_t i = 0;

    for (; i < name.size() && i < 127; ++i)
        nameToFill[i] = static_cast<Vst::TChar> (name[i]);

    nameToFill[i] = 0;
    return kResultOk;
}

// The host creates nothing for the plug-in, so a plug-in that asks for a message or attribute list
// gets kNotImplemented.
tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** object)
{
    *object = nullptr;
    return kNotImplemented;
}

// Only FUnknown and IHostApplication are answered. No addRef is needed, because the reference
// count is fixed at 1.
tresult PLUGIN_API HostApplication::queryInterface (const TUID wanted, void** object)
{
    if (FUnknownPrivate::iidEqual (wanted, FUnknown::iid) || FUnknownPrivate::iidEqual (wanted, Vst::IHostApplication::iid))
    {
        *object = static_cast<Vst::IHostApplication*> (this);
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

//==============================================================================
tresult PLUGIN_API MemoryStream::queryInterface (const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
        *object = static_cast<IBStream*> (this);
    else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
        *object = static_cast<ISizeableStream*> (this);
    else
    {
        *object = nullptr;
        return kNoInterface;
    }

    // A successful query adds a reference, which balances the release the plug-in will call.
    addRef();
    return kResultOk;
}

// available is the number of bytes after position, floored at 0 because seek may leave position
// past the end. For example, with 10 bytes, position 8 and a request for 5, two bytes are copied.
// A short read still answers kResultOk, with the count in numBytesRead.
tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = std::max<int64> (0, static_cast<int64> (bytes.size()) - position);
    const auto count = static_cast<int32> (std::clamp<int64> (numBytes, 0, available));

    if (count > 0)
        std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (count));

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = count;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0)
        return kInvalidArgument;

    // Writing past the end grows the vector, and resize zero-fills any gap. With 4 bytes, position
    // 6 and a 2-byte write, the stream becomes 8 bytes and bytes 4 and 5 are zero.
    const auto end = static_cast<size_t> (position) + static_cast<size_t> (numBytes);

    if (end > bytes.size())
        bytes.resize (end);

    std::memcpy (bytes.data() + position, buffer, static_cast<size_t> (numBytes));
    position += numBytes;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    // kIBSeekSet measures from 0 and kIBSeekCur from the current position; any other mode is
    // measured from the end.
    const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position
                                                                  : static_cast<int64> (bytes.size());

    // Only a negative target is refused; a position past the end is allowed, and read then finds
    // nothing there.
    if (base + pos < 0)
        return kInvalidArgument;

    position = base + pos;

    if (result != nullptr)
        *result = position;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::getStreamSize (int64& size)
{
    size = static_cast<int64> (bytes.size());
    return kResultOk;
}

// Resizing leaves position where it is.
tresult PLUGIN_API MemoryStream::setStreamSize (int64 size)
{
    if (size < 0)
        return kInvalidArgument;

    bytes.resize (static_cast<size_t> (size));
    return kResultOk;
}

//==============================================================================
StereoBlock::StereoBlock (int numSamples, double sampleRate)
{
    // A negative sample count gives empty buffers.
    const auto length = static_cast<size_t> (std::max (numSamples, 0));

    for (size_t channel = 0; channel < 2; ++channel)
    {
        input[channel].assign (length, 0.0f);
        output[channel].assign (length, 0.0f);
        // The pointer arrays point into the vectors, and the buses point at the arrays, which is
        // why the block cannot be copied.
        inputChannels[channel] = input[channel].data();
        outputChannels[channel] = output[channel].data();
    }

    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputChannels.data();
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputChannels.data();

    // Only the tempo is flagged valid; every other context field stays zero.
    context.state = Vst::ProcessContext::kTempoValid;
    context.sampleRate = sampleRate;
    context.tempo = 120.0;

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    // One bus each way, matching the single stereo input and output buses.
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.processContext = &context;
}

void StereoBlock::fillInputWithImpulse()
{
    // Sample 0 of each channel is set to 1; an empty channel is left alone.
    for (auto& channel : input)
        if (! channel.empty())
            channel.front() = 1.0f;
}

void StereoBlock::poisonOutput()
{
    for (auto& channel : output)
        std::fill (channel.begin(), channel.end(), std::numeric_limits<float>::quiet_NaN());
}

int StereoBlock::nonFiniteOutputSamples() const
{
    int count = 0;

    for (const auto& channel : output)
        count += static_cast<int> (std::count_if (channel.begin(), channel.end(), [] (float sample)
                                                  { return ! std::isfinite (sample); }));

    return count;
}

// A negative firstSample starts at 0, and one past the end reads nothing and gives 0.
float StereoBlock::outputPeak (int firstSample) const
{
    float peak = 0.0f;

    for (const auto& channel : output)
        for (auto i = static_cast<size_t> (std::max (firstSample, 0)); i < channel.size(); ++i)
            peak = std::max (peak, std::abs (channel[i]));

    return peak;
}

//==============================================================================
PluginInstance::PluginInstance (const Vst3Module& module, FUnknown* hostContext)
{
    // The steps run in a fixed order: the component is created and initialised, then asked for
    // IAudioProcessor; the controller's class comes from the component, and the controller is
    // created, initialised and connected.
    auto& factory = module.factory();
    const auto componentClass = module.classId (kVstAudioEffectClass);
    void* object = nullptr;
    check (factory.createInstance (componentClass.data(), Vst::IComponent::iid, &object), "createInstance (component)");
    componentInterface = static_cast<Vst::IComponent*> (object);
    check (componentInterface->initialize (hostContext), "IComponent::initialize");

    processorInterface = queried<Vst::IAudioProcessor> (componentInterface);

    if (processorInterface == nullptr)
        throw HostError ("the component is no IAudioProcessor");

    TUID controllerClass;
    check (componentInterface->getControllerClassId (controllerClass), "getControllerClassId");
    object = nullptr;
    check (factory.createInstance (controllerClass, Vst::IEditController::iid, &object), "createInstance (controller)");
    controllerInterface = static_cast<Vst::IEditController*> (object);
    check (controllerInterface->initialize (hostContext), "IEditController::initialize");

    componentConnection = queried<Vst::IConnectionPoint> (componentInterface);
    controllerConnection = queried<Vst::IConnectionPoint> (controllerInterface);

    if (componentConnection == nullptr || controllerConnection == nullptr)
        throw HostError ("component and controller cannot be connected");

    // Connecting both ways lets each side send messages to the other.
    componentConnection->connect (controllerConnection);
    controllerConnection->connect (componentConnection);
}

// Runs the construction steps in reverse: stop processing, deactivate, disconnect, release the
// references taken by queried, then terminate and release the controller, the processor and the
// component last.
PluginInstance::~PluginInstance()
{
    if (processing)
        processorInterface->setProcessing (false);

    if (active)
        componentInterface->setActive (false);

    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    for (auto* connection : { componentConnection, controllerConnection })
        if (connection != nullptr)
            connection->release();

    if (controllerInterface != nullptr)
    {
        controllerInterface->terminate();
        controllerInterface->release();
    }

    if (processorInterface != nullptr)
        processorInterface->release();

    if (componentInterface != nullptr)
    {
        componentInterface->terminate();
        componentInterface->release();
    }
}

void PluginInstance::useStereoBuses()
{
    check (componentInterface->activateBus (Vst::kAudio, Vst::kInput, 0, true), "activateBus (input)");
    check (componentInterface->activateBus (Vst::kAudio, Vst::kOutput, 0, true), "activateBus (output)");

    Vst::SpeakerArrangement input = Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement output = Vst::SpeakerArr::kStereo;
    check (processorInterface->setBusArrangements (&input, 1, &output, 1), "setBusArrangements");
}

// Checks inputs before outputs and each bus index in turn. A bus whose info is refused is skipped
// without error. The count returned is the number of buses turned on.
int PluginInstance::activateDefaultActiveBuses()
{
    int activated = 0;

    for (const auto direction : { Vst::kInput, Vst::kOutput })
    {
        for (int32 index = 0; index < componentInterface->getBusCount (Vst::kAudio, direction); ++index)
        {
            Vst::BusInfo info{};

            if (componentInterface->getBusInfo (Vst::kAudio, direction, index, info) == kResultOk
                && (info.flags & Vst::BusInfo::kDefaultActive) != 0)
            {
                check (componentInterface->activateBus (Vst::kAudio, direction, index, true), "activateBus");
                ++activated;
            }
        }
    }

    return activated;
}

tresult PluginInstance::setupProcessing (double sampleRate, int32 maxSamplesPerBlock)
{
    // The aggregate order is process mode, sample size, maximum block length and sample rate.
    Vst::ProcessSetup setup{ Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate };
    return processorInterface->setupProcessing (setup);
}

// Each flag is set only after its call succeeds, so stopProcessing and the destructor undo only
// what actually happened.
void PluginInstance::startProcessing()
{
    check (componentInterface->setActive (true), "setActive (true)");
    active = true;
    check (processorInterface->setProcessing (true), "setProcessing (true)");
    processing = true;
}

// Runs the start steps in reverse. Calling it again does nothing, since both flags are already
// false.
void PluginInstance::stopProcessing()
{
    if (processing)
        processorInterface->setProcessing (false);

    processing = false;

    if (active)
        componentInterface->setActive (false);

    active = false;
}

// Searches the parameters in order and returns the first one whose ASCII title matches exactly; it
// throws if none does.
Vst::ParamID PluginInstance::parameterId (const std::string& title) const
{
    for (int32 i = 0; i < controllerInterface->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};

        if (controllerInterface->getParameterInfo (i, info) == kResultOk && utf8Title (info.title) == title)
            return info.id;
    }

    throw HostError ("the controller has no parameter " + title);
}

Vst::ParamID PluginInstance::hostBypassId() const
{
    for (int32 i = 0; i < controllerInterface->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info{};

        if (controllerInterface->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            return info.id;
    }

    throw HostError ("the controller flags no parameter as the host's bypass");
}

// Only the controller is told of the change; the processor learns of it only through the plug-in's
// own means.
void PluginInstance::setParameter (Vst::ParamID id, double normalisedValue)
{
    check (controllerInterface->setParamNormalized (id, normalisedValue), "setParamNormalized");
}

std::vector<std::uint8_t> PluginInstance::state() const
{
    MemoryStream stream;
    // The component writes into a fresh stream, and its bytes are copied out when it returns.
    check (componentInterface->getState (&stream), "IComponent::getState");
    return stream.data();
}

tresult PluginInstance::restoreState (const std::vector<std::uint8_t>& bytes)
{
    MemoryStream stream (bytes);
    const auto result = componentInterface->setState (&stream);
    // setState leaves the position wherever the component stopped reading, so the stream is
    // rewound before the controller reads the same bytes. The controller's answer is not checked;
    // the component's answer is returned.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controllerInterface->setComponentState (&stream);
    return result;
}
} // namespace echovane::rawhost
