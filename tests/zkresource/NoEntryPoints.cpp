// A loadable module without the four entry points, for activation's error path.
extern "C" int zkNoEntryPoints() {
    return 0;
}
