/* The reference for the start-up benchmark: a C program that does on its
 * terminal what the door does, and no more. It takes the terminal raw,
 * writes the first file's bytes (the title) in one write, and for every
 * further file waits for a key and writes that file's bytes (the main
 * screen, then what the door sends for each key after it) in one write; it
 * waits for a key again before it ends.
 *
 * With --wait-as-door it reads and writes the terminal as the door must:
 * through descriptors of its own that never block (the door's writes wait
 * under a deadline, its reads never hang), each wait a poll on a pipe (the
 * door's signals wake it through one) and the terminal, a read before the
 * wait and after it. Otherwise it blocks in read and write on its standard
 * handles.
 *
 *   reference_screens [--wait-as-door] TITLE_BYTES MAIN_SCREEN_BYTES [KEY_BYTES...] */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

/* Where keys are read and screens written, and the pipe a door's signals
 * would wake its waits through; -1 for the blocking standard handles. */
static int own_input = -1, own_output = -1, wake_pipe = -1;

/* Waits for one key. */
static void WaitForKey(void) {
  char keys[256];
  if (own_input < 0) {
    (void)!read(STDIN_FILENO, keys, 1);
    return;
  }
  if (read(own_input, keys, sizeof keys) > 0) return;
  struct pollfd waits[2] = {{wake_pipe, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  (void)!poll(waits, 2, -1);
  (void)!read(own_input, keys, sizeof keys);
}

/* Opens the descriptors of its own the door reads and writes through. */
static int WaitAsDoor(void) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  wake_pipe = pipe_ends[0];
  own_input = open("/proc/self/fd/0", O_RDONLY | O_NONBLOCK);
  own_output = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK);
  return own_input >= 0 && own_output >= 0 ? 0 : -1;
}

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--wait-as-door") == 0) {
    if (WaitAsDoor() != 0) return 1;
    first = 2;
  }
  if (argc - first < 2) return 2;
  size_t count = (size_t)(argc - first);
  char** screens = calloc(count, sizeof *screens);
  size_t* lengths = calloc(count, sizeof *lengths);
  if (screens == NULL || lengths == NULL) return 1;
  for (size_t i = 0; i < count; ++i) {
    screens[i] = ReadWhole(argv[(size_t)first + i], &lengths[i]);
    if (screens[i] == NULL) return 1;
  }
  struct termios raw;
  tcgetattr(STDIN_FILENO, &raw);
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) WaitForKey();
    (void)!write(own_output >= 0 ? own_output : STDOUT_FILENO, screens[i], lengths[i]);
  }
  WaitForKey();
  return 0;
}
