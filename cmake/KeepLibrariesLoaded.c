// Linked into the game of sanitizer builds only: a library once loaded stays loaded until the
// process ends, so that the leak check at exit can still name the library a block was
// allocated in (the OpenGL driver is unloaded when the window closes) and the leak
// suppressions can match it by name.
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
