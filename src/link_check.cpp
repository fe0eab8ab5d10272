// An empty program linked with the whole core library (every object file, used
// or not): a function that some file of the library calls and no file defines
// fails this link, next to its cause, before any caller of it is written.
int main() { return 0; }
