// The program: one Game1, run until its window closes. A failure that
// reaches the top is reported on standard error and gives exit status 1.

#include "app.h"

#include "platform/failure.h"
#include "platform/standardstreams.h"

int main() {
    return platform::runReported([] {
        // First of all: the window's X connection must not become standard
        // output or error.
        platform::openClosedStandardStreams();
        platform::dropWritesToClosedPipes();
        game::Game1 game;
        game.run();
    });
}
