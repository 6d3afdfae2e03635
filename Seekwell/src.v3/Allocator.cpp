// The allocator of the game's program: jemalloc, told to back its memory with transparent huge
// pages. A start loads tens of megabytes of pictures, fonts and buffers into memory never touched
// before; with 4 KB pages each page costs a fault on first touch, which on a virtual machine is
// several microseconds and made up a third of the start. Huge pages take one fault per 2 MB.
// jemalloc reads this string at its first allocation; the whole process, drivers included,
// allocates through it.
extern "C" {
// NOLINTNEXTLINE: the name and type are jemalloc's.
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
