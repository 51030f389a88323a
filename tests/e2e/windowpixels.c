/* Reads what an X window shows straight from the server, fast enough to poll
 * while the game runs. Only the part of the window that lies on the screen
 * is read.
 *   windowpixels WINDOW_ID count RRGGBB [TOP BOTTOM [LEFT RIGHT]]
 *       prints "count meanx meany" of the pixels of that colour (in rows TOP
 *       to BOTTOM and columns LEFT to RIGHT when given), "0 -1 -1" when there
 *       are none
 *   windowpixels WINDOW_ID other RRGGBB TOP BOTTOM
 *       prints the number of pixels in rows TOP to BOTTOM of any other colour
 *   windowpixels WINDOW_ID hash
 *       prints a checksum of every pixel read
 * Coordinates are the window's own. Status 1 when the window cannot be read. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failed;

static int recordError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    failed = 1;
    return 0;
}

static int usage(void) {
    fprintf(stderr, "usage: windowpixels WINDOW_ID count RRGGBB [TOP BOTTOM [LEFT RIGHT]] | other RRGGBB TOP BOTTOM | hash\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const char* mode = argv[2];
    int isCount = strcmp(mode, "count") == 0, isOther = strcmp(mode, "other") == 0, isHash = strcmp(mode, "hash") == 0;
    if (!(isCount && (argc == 4 || argc == 6 || argc == 8)) && !(isOther && argc == 6) && !(isHash && argc == 3))
        return usage();
    unsigned long want = isHash ? 0 : strtoul(argv[3], NULL, 16);
    long top = argc >= 6 ? strtol(argv[4], NULL, 10) : 0, bottom = argc >= 6 ? strtol(argv[5], NULL, 10) : 1L << 30;
    long first = argc == 8 ? strtol(argv[6], NULL, 10) : 0, last = argc == 8 ? strtol(argv[7], NULL, 10) : 1L << 30;

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "windowpixels: no display\n");
        return 1;
    }
    XSetErrorHandler(recordError);
    Window window = (Window)strtoul(argv[1], NULL, 0);
    XWindowAttributes attributes;
    int x0 = 0, y0 = 0;
    Window child;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        !XTranslateCoordinates(display, window, attributes.root, 0, 0, &x0, &y0, &child) || failed) {
        fprintf(stderr, "windowpixels: window %s is not shown\n", argv[1]);
        return 1;
    }
    /* The part of the window on the screen, in window coordinates. */
    int left = x0 < 0 ? -x0 : 0, up = y0 < 0 ? -y0 : 0;
    int right = attributes.width, down = attributes.height;
    int screenWidth = WidthOfScreen(attributes.screen), screenHeight = HeightOfScreen(attributes.screen);
    if (x0 + right > screenWidth)
        right = screenWidth - x0;
    if (y0 + down > screenHeight)
        down = screenHeight - y0;
    if (right <= left || down <= up) {
        fprintf(stderr, "windowpixels: window %s is off the screen\n", argv[1]);
        return 1;
    }
    XImage* image = XGetImage(display, window, left, up, (unsigned)(right - left), (unsigned)(down - up), AllPlanes,
                              ZPixmap);
    XSync(display, False);
    if (!image || failed) {
        fprintf(stderr, "windowpixels: window %s could not be read\n", argv[1]);
        return 1;
    }
    unsigned long n = 0;
    double sumX = 0, sumY = 0;
    uint64_t hash = 1469598103934665603ull;
    for (int y = up; y < down; ++y) {
        for (int x = left; x < right; ++x) {
            unsigned long pixel = XGetPixel(image, x - left, y - up) & 0xFFFFFFul;
            if (isHash) {
                hash = (hash ^ pixel) * 1099511628211ull;
                continue;
            }
            if (y < top || y > bottom || x < first || x > last || (pixel == want) != isCount)
                continue;
            ++n;
            sumX += x;
            sumY += y;
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (isHash)
        printf("%016llx\n", (unsigned long long)hash);
    else if (isOther)
        printf("%lu\n", n);
    else if (n)
        printf("%lu %.0f %.0f\n", n, sumX / (double)n, sumY / (double)n);
    else
        printf("0 -1 -1\n");
    return 0;
}
