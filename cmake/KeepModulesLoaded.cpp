// Linked into every program of a sanitizer build: libraries opened at run time stay loaded
// until exit, so leaks the leak checker finds inside drivers keep their library's name and
// fall under the suppressions.
extern "C" int dlclose(void*) { return 0; }
