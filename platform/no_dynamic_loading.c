/* The loader entry points that SQLite's archive calls for loadable extensions, in the
 * fully static programs. Those programs never enable extensions, and the C library's
 * static dlopen would need at run time the shared libraries of the exact C library
 * version the program was linked with. The link sends SQLite's calls here (--wrap),
 * where they refuse, so a static program depends on no file beside it. */
#include <stddef.h>

void *__wrap_dlopen(const char *file, int mode);
void *__wrap_dlsym(void *handle, const char *name);
int __wrap_dlclose(void *handle);
char *__wrap_dlerror(void);

static char refusal[] = "this program is linked statically and loads no shared objects";

void *__wrap_dlopen(const char *file, int mode) {
  (void)file;
  (void)mode;
  return NULL;
}

void *__wrap_dlsym(void *handle, const char *name) {
  (void)handle;
  (void)name;
  return NULL;
}

int __wrap_dlclose(void *handle) {
  (void)handle;
  return -1;
}

char *__wrap_dlerror(void) { return refusal; }
