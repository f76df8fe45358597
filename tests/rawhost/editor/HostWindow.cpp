/*
 * Implements the host's X side: one process-wide error handler that sorts X errors by connection,
 * a top-level window that serves as the view's IPlugFrame, and screen reads that show whether the
 * view has drawn. HostDisplay installs the handler and records its connection in hostConnection,
 * so recordError files errors raised on any other Display, the plug-in's, as plug-in errors.
 * HostWindow borrows the HostDisplay, which must outlive it, and waits for MapNotify and
 * ConfigureNotify by polling the connection. capture reads the root window, so it returns what the
 * screen shows there, any window laid over it included. resizeView resizes the X window, waits for
 * the size, then hands the size to the view.
 */
#include "HostWindow.h"

#include "RawVst3Host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <poll.h>
#include <set>

namespace echovane::rawhost
{
using namespace Steinberg;

namespace
{
// Null while no HostDisplay is open; errors on any Display other than this one count as the
// plug-in's.
Display* hostConnection = nullptr;
// Both lists belong to the whole process and are never cleared, so they gather every error since
// start.
std::vector<std::string> pluginErrorLines;
std::vector<std::string> hostErrorLines;

std::string describe (Display* display, const XErrorEvent& error)
{
    char errorName[128] = {};
    // The request number doubles as the default text, so a request missing from Xlib's database
    // still shows as its number.
    XGetErrorText (display, error.error_code, errorName, sizeof (errorName));

    char requestName[128] = {};
    char number[32];
    std::snprintf (number, sizeof (number), "%d", error.request_code);
    XGetErrorDatabaseText (display, "XRequest", number, number, requestName, sizeof (requestName));

    char line[512];
    std::snprintf (line, sizeof (line), "X error %s from request %s (minor %d) on resource 0x%lx",
                   errorName, requestName, error.minor_code, error.resourceid);
    return line;
}

int recordError (Display* display, XErrorEvent* error)
{
    (display == hostConnection ? hostErrorLines : pluginErrorLines).push_back (describe (display, *error));
    // Returning 0 lets Xlib carry on instead of exiting; the handler serves every connection in
    // the process, the plug-in's too.
    return 0;
}

double nowMs()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** Waits for an event of `type` on `window` (taking it off the queue); false after `timeoutMs`. */
bool waitForEvent (Display* display, Window window, int type, int timeoutMs)
{
    const auto giveUpAt = nowMs() + timeoutMs;
    XEvent event;

    for (;;)
    {
        // Does not block, and leaves events of other types and other windows on the queue.
        if (XCheckTypedWindowEvent (display, window, type, &event))
            return true;

        const auto left = giveUpAt - nowMs();

        if (left <= 0)
            return false;

        // poll only wakes on data; the next XCheckTypedWindowEvent reads it. The wait is min(left,
        // 50) + 1 ms, so a remainder of 0.4 ms still waits 1 ms instead of spinning.
        pollfd connection{ ConnectionNumber (display), POLLIN, 0 };
        ::poll (&connection, 1, static_cast<int> (std::min (left, 50.0)) + 1);
    }
}

std::pair<int, int> onScreen (Display* display, Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    // Coordinates relative to the root, because the window manager's frame places the window away
    // from the x and y it was made with.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y };
}
} // namespace

//==============================================================================
HostDisplay::HostDisplay()
{
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        throw HostError ("no X display: run the editor cases under xvfb-session.sh (CTest does)");

    hostConnection = display;
    // hostConnection is set first, so every error from here on can be sorted.
    XSetErrorHandler (recordError);
}

HostDisplay::~HostDisplay()
{
    XCloseDisplay (display);
    // Once cleared, every later error counts as the plug-in's.
    hostConnection = nullptr;
}

void HostDisplay::sync() const
{
    XSync (display, False);
}

std::vector<std::string> HostDisplay::pluginErrors()
{
    return pluginErrorLines;
}

std::vector<std::string> HostDisplay::hostErrors()
{
    return hostErrorLines;
}

//==============================================================================
int WindowPixels::colourCount() const
{
    return static_cast<int> (std::set<std::uint32_t> (pixels.begin(), pixels.end()).size());
}

int WindowPixels::count (std::uint32_t colour) const
{
    return static_cast<int> (std::count (pixels.begin(), pixels.end(), colour));
}

//==============================================================================
HostWindow::HostWindow (const HostDisplay& hostDisplay, Linux::IRunLoop* loop, int x, int y, int width, int height)
    : display (hostDisplay)
    , runLoop (loop)
{
    auto* d = display.get();
    // A colour the editor never shows, so a window the view has not drawn into can be told.
    window = XCreateSimpleWindow (d, DefaultRootWindow (d), x, y, static_cast<unsigned> (width), static_cast<unsigned> (height), 0, 0, 0x203040);
    XStoreName (d, window, "Echovane in the raw host");
    // StructureNotifyMask is what brings the MapNotify and ConfigureNotify events that
    // waitForEvent and waitForSize wait for.
    XSelectInput (d, window, StructureNotifyMask);

    // Where the host puts it, not where the window manager would.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints (d, window, &hints);

    XMapWindow (d, window);

    if (! waitForEvent (d, window, MapNotify, 20000))
        throw HostError ("the host's window was never mapped");
}

HostWindow::~HostWindow()
{
    destroy();
}

void* HostWindow::parentForView() const
{
    // On X11 the view takes the parent's Window id carried in the pointer value itself.
    return reinterpret_cast<void*> (static_cast<uintptr_t> (window));
}

void HostWindow::destroy()
{
    // Repeat calls do nothing; window == 0 is how isDestroyed tells.
    if (window == 0)
        return;

    XDestroyWindow (display.get(), window);
    // The sync waits until the server has destroyed the window and every window inside it before
    // the test goes on.
    display.sync();
    window = 0;
}

std::pair<int, int> HostWindow::size() const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes (display.get(), window, &attributes);
    return { attributes.width, attributes.height };
}

WindowPixels HostWindow::capture() const
{
    WindowPixels picture;
    auto* d = display.get();
    const auto [windowWidth, windowHeight] = size();
    const auto [x, y] = onScreen (d, window);

    // Only what lies on the screen can be read.
    const auto left = std::max (x, 0);
    const auto top = std::max (y, 0);
    const auto width = std::min (x + windowWidth, DisplayWidth (d, DefaultScreen (d))) - left;
    const auto height = std::min (y + windowHeight, DisplayHeight (d, DefaultScreen (d))) - top;

    if (width <= 0 || height <= 0)
        return picture;

    // The root window is read rather than the window itself, so whatever covers the window shows,
    // as it would to a person.
    auto* image = XGetImage (d, DefaultRootWindow (d), left, top, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap);

    if (image == nullptr)
        return picture;

    picture.width = width;
    picture.height = height;
    picture.pixels.reserve (static_cast<size_t> (width) * static_cast<size_t> (height));

    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            picture.pixels.push_back (static_cast<std::uint32_t> (XGetPixel (image, column, row) & 0xffffff));

    XDestroyImage (image);
    return picture;
}

void HostWindow::passAWindowOver (std::uint32_t colour) const
{
    auto* d = display.get();
    const auto [x, y] = onScreen (d, window);
    const auto [width, height] = size();

    XSetWindowAttributes attributes{};
    // override_redirect keeps the window manager from framing or moving the cover, so it lies
    // exactly over the window's place on the screen.
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    const auto cover = XCreateWindow (d, DefaultRootWindow (d), x, y, static_cast<unsigned> (width), static_cast<unsigned> (height), 0,
                                      CopyFromParent, InputOutput, nullptr /* the parent's visual */, CWOverrideRedirect | CWBackPixel, &attributes);
    XSelectInput (d, cover, StructureNotifyMask);
    XMapRaised (d, cover);
    const auto shown = waitForEvent (d, cover, MapNotify, 20000);
    display.sync();

    // The server paints the cover as it maps it: the host's window shows it now, all over.
    const auto covered = capture();
    // Destroying the cover exposes the window beneath it; only the view can paint its picture back
    // there.
    XDestroyWindow (d, cover);
    display.sync();

    if (! shown || covered.count (colour) != covered.width * covered.height)
        throw HostError ("the window laid over the host's window did not cover it: " + std::to_string (covered.count (colour)) + " of "
                         + std::to_string (covered.pixels.size()) + " pixels showed it");
}

bool HostWindow::waitForSize (int width, int height) const
{
    const auto giveUpAt = nowMs() + 20000.0;

    // The size is asked of the server each round, and each round waits at most 50 ms for a
    // ConfigureNotify, so a missed event cannot stall the wait.
    while (size() != std::pair{ width, height })
    {
        if (nowMs() >= giveUpAt)
            return false;

        waitForEvent (display.get(), window, ConfigureNotify, 50);
    }

    return true;
}

tresult PLUGIN_API HostWindow::resizeView (IPlugView* resizedView, ViewRect* newSize)
{
    // Only the view handed to setView is answered; any other view, or a null size, is refused
    // before anything is counted.
    if (resizedView == nullptr || resizedView != view || newSize == nullptr)
        return kInvalidArgument;

    ++resizeRequests;
    lastRequested = *newSize;

    if (window != 0)
    {
        // The window manager resizes a framed window in its own time; the host goes on once it
        // has, so that what it reads off the screen afterwards is the window at its new size.
        const auto width = std::max (1, newSize->getWidth());
        const auto height = std::max (1, newSize->getHeight());
        XResizeWindow (display.get(), window, static_cast<unsigned> (width), static_cast<unsigned> (height));

        if (! waitForSize (width, height))
            ++resizesNotDone;
    }

    // The view is told its size even when the window never reached it; its answer to onSize
    // becomes this call's result.
    return view->onSize (newSize);
}

tresult PLUGIN_API HostWindow::queryInterface (const TUID queried, void** object)
{
    if (FUnknownPrivate::iidEqual (queried, FUnknown::iid) || FUnknownPrivate::iidEqual (queried, IPlugFrame::iid))
    {
        *object = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    // The view finds the host's run loop on its frame.
    if (runLoop != nullptr && FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
        return runLoop->queryInterface (queried, object);

    *object = nullptr;
    return kNoInterface;
}
} // namespace echovane::rawhost
