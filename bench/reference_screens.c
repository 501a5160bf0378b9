/* The reference for the start-up benchmark: a C program that does on its
 * terminal what the door does, and no more. It takes the terminal raw,
 * writes the first file's bytes (the title) in one write, and for every
 * further file waits for a key and writes that file's bytes (the main
 * screen, then what the door sends for each key after it) in one write; it
 * waits for a key again before it ends.
 *
 *   reference_screens TITLE_BYTES MAIN_SCREEN_BYTES [KEY_BYTES...] */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

/* Reads the whole file into a buffer of its own; NULL when it cannot. */
static char* ReadWhole(const char* path, size_t* length) {
  int descriptor = open(path, O_RDONLY);
  if (descriptor < 0) return NULL;
  off_t size = lseek(descriptor, 0, SEEK_END);
  char* bytes = size > 0 ? malloc((size_t)size) : NULL;
  if (bytes == NULL || pread(descriptor, bytes, (size_t)size, 0) != size) {
    free(bytes);
    close(descriptor);
    return NULL;
  }
  close(descriptor);
  *length = (size_t)size;
  return bytes;
}

/* Waits for one key. */
static void WaitForKey(void) {
  char key;
  (void)!read(STDIN_FILENO, &key, 1);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  size_t count = (size_t)argc - 1;
  char** screens = calloc(count, sizeof *screens);
  size_t* lengths = calloc(count, sizeof *lengths);
  if (screens == NULL || lengths == NULL) return 1;
  for (size_t i = 0; i < count; ++i) {
    screens[i] = ReadWhole(argv[i + 1], &lengths[i]);
    if (screens[i] == NULL) return 1;
  }
  struct termios raw;
  tcgetattr(STDIN_FILENO, &raw);
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) WaitForKey();
    (void)!write(STDOUT_FILENO, screens[i], lengths[i]);
  }
  WaitForKey();
  return 0;
}
