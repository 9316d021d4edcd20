// Linked into the test executables that draw. Mesa's software GL driver leaves a few small
// blocks behind when it is unloaded, and by then its stack frames have no names a suppression
// could match, so LeakSanitizer is told not to check these executables. Address and undefined
// behaviour checks stay on; every other test executable keeps its leak check.
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() {
    return "detect_leaks=0";
}
