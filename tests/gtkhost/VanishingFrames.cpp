/*
 * Builds on one X connection a nest of windows inside a mapped override-redirect desk, gives the
 * innermost window the input focus, and destroys the whole nest on request or in the destructor.
 * Each nest's outermost frame is a child of the desk.
 */
#include "VanishingFrames.h"

#include <stdexcept>

namespace echovane::gtkhost
{
VanishingFrames::Desk::Desk (Display* displayToUse)
    : display (displayToUse)
{
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;

    // The visual copied from the parent: CopyFromParent, as a pointer.
    window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, 8, 8, 0, CopyFromParent, InputOutput,
                            nullptr, CWOverrideRedirect, &attributes);
    XMapWindow (display, window);
    XSync (display, False);
}

VanishingFrames::Desk::~Desk()
{
    XDestroyWindow (display, window);
    XSync (display, False);
}

VanishingFrames::VanishingFrames (Display* displayToUse, const Desk& desk, int depth)
    : display (displayToUse)
{
    outermost = XCreateSimpleWindow (display, desk.getWindow(), 0, 0, 8, 8, 0, 0, 0);
    auto parent = outermost;

    // A depth of 64 makes 64 frames, the outermost included, with the focused window inside the
    // last one.
    for (int level = 1; level < depth; ++level)
    {
        parent = XCreateSimpleWindow (display, parent, 0, 0, 8, 8, 0, 0, 0);
        XMapWindow (display, parent);
    }

    focused = XCreateSimpleWindow (display, parent, 0, 0, 8, 8, 0, 0, 0);
    XMapWindow (display, focused);
    // The outermost frame is mapped last, so the already-mapped nest becomes viewable at once.
    XMapWindow (display, outermost);
    XSync (display, False);

    // A constructor that throws runs no destructor, so the nest is destroyed here before throwing.
    if (! takeFocus())
    {
        vanish();
        throw std::runtime_error ("the focus did not land in the frames");
    }
}

bool VanishingFrames::takeFocus()
{
    // When the nest vanishes, the focus falls back to the closest viewable ancestor: the desk.
    XSetInputFocus (display, focused, RevertToParent, CurrentTime);
    Window focus = None;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);
    return focus == focused;
}

VanishingFrames::~VanishingFrames()
{
    vanish();
}

void VanishingFrames::vanish()
{
    // Lets the destructor follow an explicit vanish without destroying the nest twice.
    if (outermost == None)
        return;

    XDestroyWindow (display, outermost);
    XSync (display, False);
    outermost = None;
}
} // namespace echovane::gtkhost
