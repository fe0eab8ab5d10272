/*
 * Hands the process to gf_processEntry, whose result becomes the exit code.
 */
#include "frame/entry.h"

int main() { return gf_processEntry(); }
