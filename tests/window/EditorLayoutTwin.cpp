/*
 * Builds a second copy of the plug-in's editor inside the test process and reads screen positions
 * off its components. The constructor restores the given component state before it opens the
 * editor, so the editor is built on that state. Each point getter finds a component under the
 * editor and maps it into editor coordinates, so parent transforms are included. Clicks go to this
 * copy through clickAt, so steps that change the layout happen here as well, and later getters
 * read the new layout. drawsAsInPicture compares a snapshot of this editor with a captured window
 * image.
 */
#include "EditorLayoutTwin.h"

#include "ComponentState.h"
#include "support/EditorProbe.h"

namespace echovane::testing
{
namespace
{
// Searches the editor's children for the row wrapper; debug builds assert if it is missing.
DelayRow& controlRowOf (const juce::Component& editor)
{
    auto* wrapper = findChild<DelayRowWrapper> (editor);
    jassert (wrapper != nullptr);
    return wrapper->getRow();
}

PopuppWindowComponent& infoHotspotOf (const juce::Component& editor)
{
    auto* hotspot = findChild<PopuppWindowComponent> (editor);
    jassert (hotspot != nullptr);
    return *hotspot;
}
} // namespace

EditorLayoutTwin::EditorLayoutTwin (const juce::MemoryBlock& componentState, juce::Point<int> size)
{
    if (componentState.getSize() > 0)
    {
        // Only the bytes left after withoutJuceTrailer reach setStateInformation; an empty block
        // skips the restore and leaves a fresh instance.
        const auto ownState = echovane::host::withoutJuceTrailer (componentState);
        processor.setStateInformation (ownState.getData(), static_cast<int> (ownState.getSize()));
    }

    editor = openEditor (processor);
    jassert (editor != nullptr);
    setSize (size);
}

EditorLayoutTwin::~EditorLayoutTwin() = default;

void EditorLayoutTwin::setSize (juce::Point<int> size)
{
    editor->setSize (size.x, size.y);
}

bool EditorLayoutTwin::drawsAsInPicture (const juce::Image& picture, juce::Point<int> point, int radius) const
{
    // A square centred on the point, for example point (100, 50) with radius 6 gives x 94, y 44,
    // size 13×13.
    const auto area = juce::Rectangle<int> (point.x - radius, point.y - radius, 2 * radius + 1, 2 * radius + 1);

    // A square that pokes out of either the picture or the editor counts as a mismatch, and no
    // partial comparison is made.
    if (! picture.isValid() || ! picture.getBounds().contains (area) || ! editor->getLocalBounds().contains (area))
        return false;

    const auto own = editor->createComponentSnapshot (area);
    int alike = 0;

    // With 13×13 = 169 pixels, the 90 % test below needs alike × 10 ≥ 1521, so at least 153
    // matching pixels.
    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto drawn = own.getPixelAt (x, y);
            const auto shown = picture.getPixelAt (area.getX() + x, area.getY() + y);
            // Each of red, green and blue may differ by up to 8 out of 255; alpha is not compared.
            const auto near = [] (juce::uint8 a, juce::uint8 b)
            { return std::abs (static_cast<int> (a) - static_cast<int> (b)) <= 8; };

            if (near (drawn.getRed(), shown.getRed()) && near (drawn.getGreen(), shown.getGreen()) && near (drawn.getBlue(), shown.getBlue()))
                ++alike;
        }
    }

    // Nearly every pixel: the edges of a picture scaled by the X server's visual may differ.
    return alike * 10 >= area.getWidth() * area.getHeight() * 9;
}

juce::Rectangle<int> EditorLayoutTwin::inEditor (const juce::Component& component) const
{
    // getLocalArea maps through every transform in between, so a rotated component yields its
    // bounding box in editor coordinates.
    return editor->getLocalArea (&component, component.getLocalBounds());
}

void EditorLayoutTwin::click (juce::Point<int> point)
{
    clickAt (*editor, point);
}

juce::Point<int> EditorLayoutTwin::smallKnob (const juce::String& caption) const
{
    // Only BasicButtonWrapper children of the row are checked, and the first one whose caption
    // text matches wins.
    for (auto* child : controlRowOf (*editor).getChildren())
        if (auto* knob = dynamic_cast<BasicButtonWrapper*> (child))
            if (knob->getCaption().getLabel().getText() == caption)
                return inEditor (knob->getCompass()).getCentre();

    // Without a match this records a non-fatal gtest failure and returns (0, 0).
    ADD_FAILURE() << "no small knob captioned " << caption;
    return {};
}

juce::Point<int> EditorLayoutTwin::tempoLever() const
{
    // Through the lever's own transform: the middle of the picture as it is tilted now.
    auto& lever = controlRowOf (*editor).getTempoButton().getLever();
    // Maps only the centre point rather than the whole bounds, so the result stays on the tilted
    // picture instead of its bounding box.
    return editor->getLocalPoint (&lever, lever.getLocalBounds().getCentre());
}

juce::Point<int> EditorLayoutTwin::timeReadOut() const
{
    return inEditor (*controlRowOf (*editor).getTempoButton().tempoLabel).getCentre();
}

juce::Point<int> EditorLayoutTwin::tripletToggle() const
{
    return inEditor (controlRowOf (*editor).getTripletButton()).getCentre();
}

juce::Point<int> EditorLayoutTwin::dottedToggle() const
{
    return inEditor (controlRowOf (*editor).getDottedButton()).getCentre();
}

juce::Point<int> EditorLayoutTwin::bypassToggle() const
{
    return inEditor (controlRowOf (*editor).getBypassButton()).getCentre();
}

juce::Point<int> EditorLayoutTwin::sizeChanger() const
{
    auto* plate = findChild<WindowSizeChangerComponent> (*editor);
    jassert (plate != nullptr);
    return inEditor (*plate).getCentre();
}

juce::Point<int> EditorLayoutTwin::infoHotspot() const
{
    return inEditor (infoHotspotOf (*editor)).getCentre();
}

juce::Point<int> EditorLayoutTwin::middle() const
{
    return editor->getLocalBounds().getCentre();
}

void EditorLayoutTwin::clickTempoLever()
{
    click (tempoLever());
}

void EditorLayoutTwin::openInfoMenuAt (juce::Point<int> point)
{
    // A plain click, so the hotspot opens its menu exactly where the click landed.
    click (point);
}

juce::Rectangle<int> EditorLayoutTwin::infoMenuRow (int index) const
{
    return inEditor (infoHotspotOf (*editor).getMenu().getRow (index));
}

juce::Colour EditorLayoutTwin::infoMenuFill() const
{
    return infoHotspotOf (*editor).getMenu().findColour (juce::ResizableWindow::backgroundColourId);
}

void EditorLayoutTwin::clickAboutRow()
{
    // The last row, which the header lists as About.
    click (infoMenuRow (MenuComponent::numRows - 1).getCentre());
}

juce::Rectangle<int> EditorLayoutTwin::aboutPanel() const
{
    return inEditor (infoHotspotOf (*editor).getAboutPanel());
}

juce::Rectangle<int> EditorLayoutTwin::aboutText() const
{
    return inEditor (infoHotspotOf (*editor).getAboutPanel().getAboutLabel());
}
} // namespace echovane::testing
