// A library with a thread-local block of its own, as the OpenGL driver has: the leak check's
// test loads it and places the block that the C library allocates for it.
__thread char g_threadLocalBlock[24];

char* ThreadLocalBlock(void) { return g_threadLocalBlock; }
