// Options built into every test program of a sanitizer build; ASAN_OPTIONS from the environment
// come on top of them.
//
// intercept_tls_get_addr=0: when a loaded library (the OpenGL driver, the compiler it loads)
// first reaches its thread-local block, this toolchain's AddressSanitizer runtime guesses the
// block's bounds. A block that the C library allocated 16 bytes into a page is taken for a block
// with a 16-byte header in front, and the "header" it reads is the allocator's own chunk header:
// the leak check at exit then scans from a small bogus address and dies ("Tracer caught signal
// 11"). Where the block lands depends on the allocations of every thread before it, so the check
// failed now and then, more often under load. The blocks stay reachable through the C library's
// own table of them, so what they point to is still seen by the leak check.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
