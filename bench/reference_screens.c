/* The reference for the start-up benchmark: a C program that does on its
 * terminal what the door does up to its main screen, and no more. It takes
 * the terminal raw, writes the title's bytes (the first file) in one write,
 * waits for a key, writes the main screen's bytes (the second file) in one
 * write and waits for a key again before it ends.
 *
 *   reference_screens TITLE_BYTES MAIN_SCREEN_BYTES */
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
  if (argc != 3) return 2;
  size_t title_length = 0, main_length = 0;
  char* title = ReadWhole(argv[1], &title_length);
  char* main_screen = ReadWhole(argv[2], &main_length);
  if (title == NULL || main_screen == NULL) return 1;
  struct termios raw;
  tcgetattr(STDIN_FILENO, &raw);
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  (void)!write(STDOUT_FILENO, title, title_length);
  WaitForKey();
  (void)!write(STDOUT_FILENO, main_screen, main_length);
  WaitForKey();
  return 0;
}
