// The `soundalike` web page's program: the game in the page's canvas, its data in /data (kept
// in the browser's storage by the page).
#include <cstdlib>

#include "platform/web/WebGame.h"

int main() {
    setenv("SOUNDALIKE_DATA_DIR", "/data", 1);
    platform::runWebGame();
    return 0;
}
