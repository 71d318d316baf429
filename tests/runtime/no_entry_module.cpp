// A shared library that is not a module: it has no pakFunction.
extern "C" int notAnEntryPoint() { return 1; }
