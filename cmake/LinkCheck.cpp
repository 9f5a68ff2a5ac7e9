// The program of a folder's link check: every part of the folder linked with the folders it
// stands on alone, so that a call to a folder above it stays undefined and the link fails.
int main() {
    return 0;
}
