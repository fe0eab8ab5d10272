// Linked into the test programs that open a window: the display libraries
// keep their caches until the process ends, which the leak check must not
// count against the program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libX11\nleak:libfltk\nleak:libxcb\n";
}
