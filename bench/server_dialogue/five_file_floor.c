/* The floor under a callsign turn: a static C program that does only what no turn can
 * do without. It opens the five files every callsign turn opens (BREVIX.CFG, the BBS's
 * user file, the message file, the callbook and the user's dialogue state), reads the
 * first 4 KiB of each, writes the state back, prints an answer of a turn's size and
 * ends with the turn's exit code. No library is linked in beyond the C library, no file
 * is parsed.
 *
 * Usage: five_file_floor CONFIG USERS MESSAGES CALLBOOK STATE */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static char buffer[4096];

static int read_start(const char* path, int flags) {
  int descriptor = open(path, flags);
  if (descriptor < 0) return -1;
  if (read(descriptor, buffer, sizeof buffer) < 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

int main(int argc, char** argv) {
  static const char answer[] =
      "\nK1ABC   E\nJOHN Q SMITH\n12 ELM ST\nHARTFORD, CT  06111\n\nZip info: CITY 1111, MA\n"
      "Expires:  March 1, 2034\nLicensed: March 1, 2016\nBorn:     July 4, 1958\n"
      "Home BBS: W1BBS.#CT.USA.NOAM\nCallsign (H=Help, F=Menu) > ";
  if (argc != 6) return 2;
  for (int i = 1; i <= 4; ++i) {
    int descriptor = read_start(argv[i], O_RDONLY);
    if (descriptor < 0) return 2;
    close(descriptor);
  }
  int state = read_start(argv[5], O_RDWR);
  if (state < 0 || pwrite(state, buffer, 47, 0) != 47 || close(state) != 0) return 2;
  if (write(1, answer, strlen(answer)) < 0) return 2;
  return 1;
}
