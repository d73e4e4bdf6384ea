/* Schaltet das Dateisystem unter PFAD ab wie ein Stromausfall: ext4 schreibt
 * danach nichts mehr, auch das Journal nicht (EXT4_GOING_FLAGS_NOLOGFLUSH).
 * Aufruf: abschalten PFAD */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <unistd.h>

/* Aus fs/ext4/ext4.h; nicht in den Kopfdateien für Programme. */
#define EXT4_IOC_SHUTDOWN _IOR('X', 125, uint32_t)
#define EXT4_GOING_FLAGS_NOLOGFLUSH 0x2

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "Aufruf: %s PFAD\n", argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        perror(argv[1]);
        return 1;
    }
    uint32_t art = EXT4_GOING_FLAGS_NOLOGFLUSH;
    if (ioctl(fd, EXT4_IOC_SHUTDOWN, &art) != 0) {
        perror("EXT4_IOC_SHUTDOWN");
        return 1;
    }
    close(fd);
    return 0;
}
