#pragma once

#include "vexa/core/idisposable.h"
#include "vexa/core/iverifiable.h"
#include "vexa/rendering/irendertarget.h"
#include "vexa/rendering/offscreenpicture.h"
#include "vexa/rendering/owningcontext.h"
#include "vexa/rendering/rectangleshape.h"
#include "vexa/rendering/texture.h"
#include "vexa/window/librarybinding.h"
#include "vexa/window/windowevent.h"
#include "vexa/window/windowflags.h"

#include "platform/linalg.h"
#include "platform/uniquehandle.h"

#include <SDL2/SDL_video.h>

#include <iostream>
#include <optional>
#include <string>

namespace vexa::rendering {
class Bitmap;
class ShaderProgram;
} // namespace vexa::rendering

namespace vexa::window {

// The engine's one window and its one render target. Making it starts
// everything native the engine needs (libraries, SDL, the OpenGL context,
// blending, the default program, the white texture, the audio device); all
// drawing of a frame goes into an off-screen picture, which `display` puts on
// the screen as one textured rectangle.
class Window : public core::IVerifiable, public core::IDisposable, public rendering::IRenderTarget {
public:
    // SDL's value for a position centred on the first display.
    static constexpr int centered = 0x2FFF0000;

    // Centred.
    Window(int width, int height, const std::string& title, WindowFlags flags);
    // `bindings` and `diagnostics` are where the libraries are bound and where
    // their failures are written; tests hand in their own.
    Window(int x, int y, int width, int height, const std::string& title, WindowFlags flags,
           LibraryBindings& bindings = nativeBindings(), std::ostream& diagnostics = std::cerr);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes one native event: false, `event` untouched, when none is pending;
    // otherwise `event` is reset and filled from it.
    bool pollEvent(WindowEvent& event);
    // Queues a quit request.
    void quit();

    // A closed window has nothing to draw into: `bind`, `create`, `resize`
    // and `display` then do nothing, and so do the clear and draw calls.
    void bind() override;
    void resize(int width, int height) override;
    void create(int width, int height) override;
    rendering::Texture& texture() override { return _picture.texture(); }
    bool canDraw() const override { return open(); }
    // Shows the frame through `post`, null meaning the default program:
    // the picture drawn as one rectangle over the clear colour, or, with no
    // `post` and the window at the picture's size, copied as it is, which
    // shows the same pixels.
    void display(rendering::ShaderProgram* post);

    void title(const std::string& text);
    std::string title() const;
    // The width and height setters also rebuild the off-screen picture.
    void width(int value);
    int width() const;
    void height(int value);
    int height() const;
    void maxWidth(int value);
    int maxWidth() const;
    void maxHeight(int value);
    int maxHeight() const;
    void minWidth(int value);
    int minWidth() const;
    void minHeight(int value);
    int minHeight() const;
    void x(int value);
    int x() const;
    void y(int value);
    int y() const;
    void show();
    void hide();
    void minimize();
    void maximize();
    void restore();
    void focus();
    void setIcon(const rendering::Bitmap& icon);

    // Releases the picture and the rectangle that shows it, in the window's
    // own context, then destroys the native window; the context and the
    // OpenGL library survive. A second call releases nothing.
    void dispose() override;
    void close() { dispose(); }
    bool open() const { return _handle.valid(); }
    bool valid() const override { return _handle.valid(); }

    SDL_Window* handle() const { return _handle.get(); }
    int id() const { return _id; }

    // The context the window made on this thread; never deleted.
    static thread_local SDL_GLContext glContext;

private:
    void copyPicture(int width, int height);
    void drawPicture(int width, int height, rendering::ShaderProgram* post);

    // First, so that a start-up that raises later releases everything made
    // after it and then the native window.
    using Handle = platform::UniqueHandle<SDL_Window*, SDL_DestroyWindow>;
    Handle _handle;
    int _id = 0;
    rendering::OwningContext _context;
    rendering::OffscreenPicture _picture;
    std::optional<rendering::RectangleShape> _displayPlane;
    bool _direct = false;
    platform::mat4 _postMatrix = platform::orthographic(0, 1, 0, 1, -1, 1);
};

} // namespace vexa::window
