/* Über LD_PRELOAD geladen: jedes read() (und pread, readv, preadv) liefert
 * höchstens 64 KiB, wie ein Dateisystem, das in Stücken antwortet (FUSE,
 * Netzlaufwerke). Ist KURZLESEN_PROTOKOLL gesetzt, hängt jedes gekürzte Lesen
 * eine Zeile an diese Datei an: so zeigt der Test, dass die Kappung griff. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

/* Caps each read in the process that loads the library and forwards it to the real function. A
   wrapper looks up that function on its first call, keeps the pointer in a static variable of its
   own, shortens the request and hands the result together with the length originally asked for to
   Melden. The variants with a buffer size check it first and then go through the wrappers here, so
   they are capped and logged as well. Vector reads have their list of buffers cut down by Kappen
   instead of a single length. */
enum { Kappe = 64 * 1024, MaxTeile = 1024 };

/* RTLD_NEXT searches only the libraries loaded after this one. A lookup in the default order could
   return the wrapper itself, which would then call itself without end. */
static void *Echt(const char *name) {
    void *f = dlsym(RTLD_NEXT, name);
    if (!f) abort();
    return f;
}

static void Melden(ssize_t ergebnis, size_t verlangt) {
    /* Logs only a read that really hit the cap. 65537 bytes wanted and 65536 delivered counts;
       exactly 65536 wanted does not, nor does a large request that got 100 bytes or failed with
       -1. */
    if (verlangt <= Kappe || ergebnis != Kappe) return;
    const char *pfad = getenv("KURZLESEN_PROTOKOLL");
    if (!pfad || !*pfad) return;
    /* open, write and close may change errno, but the caller must see it as the real read left it. */
    const int alt = errno;
    /* open und write über die echten Einsprünge; write ist nicht umgeleitet. */
    const int fd = open(pfad, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!write(fd, "k\n", 2);
        close(fd);
    }
    errno = alt;
}

static size_t Gekappt(size_t n) { return n > Kappe ? Kappe : n; }

ssize_t read(int fd, void *puffer, size_t n) {
    static ssize_t (*echt)(int, void *, size_t);
    if (!echt) echt = (ssize_t(*)(int, void *, size_t))Echt("read");
    const ssize_t r = echt(fd, puffer, Gekappt(n));
    /* Melden needs the uncapped n; with the capped length its first condition would always return
       early. */
    Melden(r, n);
    return r;
}

/* Mit _FORTIFY_SOURCE ruft der Compiler diese statt read auf. */
ssize_t __read_chk(int fd, void *puffer, size_t n, size_t platz) {
    /* The check uses the full n, before any capping: with n = 100000 and platz = 70000 the program
       aborts, although only 65536 bytes would be read. Otherwise the cap would hide an overflow
       from the test. */
    if (n > platz) abort();
    return read(fd, puffer, n);
}

/* #name turns the macro argument into the symbol to look up, so each expansion finds its own
   counterpart and has its own static pointer. */
#define PREAD(name)                                                              \
    ssize_t name(int fd, void *puffer, size_t n, off_t stelle) {                 \
        static ssize_t (*echt)(int, void *, size_t, off_t);                      \
        if (!echt) echt = (ssize_t(*)(int, void *, size_t, off_t))Echt(#name);   \
        const ssize_t r = echt(fd, puffer, Gekappt(n), stelle);                  \
        Melden(r, n);                                                            \
        return r;                                                                \
    }
PREAD(pread)
PREAD(pread64)

ssize_t __pread_chk(int fd, void *puffer, size_t n, off_t stelle, size_t platz) {
    if (n > platz) abort();
    return pread(fd, puffer, n, stelle);
}

ssize_t __pread64_chk(int fd, void *puffer, size_t n, off_t stelle, size_t platz) {
    if (n > platz) abort();
    return pread64(fd, puffer, n, stelle);
}

/* Kürzt die Liste der Puffer auf zusammen höchstens Kappe Bytes; liefert die
 * Zahl der Teile und die verlangte Gesamtlänge. */
static int Kappen(const struct iovec *iov, int anzahl, struct iovec *ziel, size_t *verlangt) {
    /* Example: buffers of 40000, 30000 and 10000 bytes give verlangt = 80000. The first stays
       whole and leaves 25536, the second is cut to 25536, the third is dropped, and the result is
       2. The caller's list stays unchanged because only the copies in ziel are shortened. */
    size_t rest = Kappe;
    int teile = 0;
    *verlangt = 0;
    /* Summed in a loop of its own, since the next one stops as soon as the cap is used up. */
    for (int i = 0; i < anzahl; ++i) *verlangt += iov[i].iov_len;
    for (int i = 0; i < anzahl && i < MaxTeile && rest > 0; ++i) {
        ziel[teile] = iov[i];
        if (ziel[teile].iov_len > rest) ziel[teile].iov_len = rest;
        rest -= ziel[teile].iov_len;
        ++teile;
    }
    return teile;
}

ssize_t readv(int fd, const struct iovec *iov, int anzahl) {
    static ssize_t (*echt)(int, const struct iovec *, int);
    if (!echt) echt = (ssize_t(*)(int, const struct iovec *, int))Echt("readv");
    /* The array below holds MaxTeile entries. A count outside that range goes on unchanged, so the
       real function decides how to answer it. */
    if (anzahl < 0 || anzahl > MaxTeile) return echt(fd, iov, anzahl);
    struct iovec teile[MaxTeile];
    size_t verlangt;
    const int n = Kappen(iov, anzahl, teile, &verlangt);
    const ssize_t r = echt(fd, teile, n);
    Melden(r, verlangt);
    return r;
}

#define PREADV(name)                                                                   \
    ssize_t name(int fd, const struct iovec *iov, int anzahl, off_t stelle) {          \
        static ssize_t (*echt)(int, const struct iovec *, int, off_t);                 \
        if (!echt) echt = (ssize_t(*)(int, const struct iovec *, int, off_t))Echt(#name); \
        if (anzahl < 0 || anzahl > MaxTeile) return echt(fd, iov, anzahl, stelle);     \
        struct iovec teile[MaxTeile];                                                  \
        size_t verlangt;                                                               \
        const int n = Kappen(iov, anzahl, teile, &verlangt);                           \
        const ssize_t r = echt(fd, teile, n, stelle);                                  \
        Melden(r, verlangt);                                                           \
        return r;                                                                      \
    }
PREADV(preadv)
PREADV(preadv64)

#define PREADV2(name)                                                                        \
    ssize_t name(int fd, const struct iovec *iov, int anzahl, off_t stelle, int flags) {     \
        static ssize_t (*echt)(int, const struct iovec *, int, off_t, int);                  \
        if (!echt) echt = (ssize_t(*)(int, const struct iovec *, int, off_t, int))Echt(#name); \
        if (anzahl < 0 || anzahl > MaxTeile) return echt(fd, iov, anzahl, stelle, flags);    \
        struct iovec teile[MaxTeile];                                                        \
        size_t verlangt;                                                                     \
        const int n = Kappen(iov, anzahl, teile, &verlangt);                                 \
        const ssize_t r = echt(fd, teile, n, stelle, flags);                                 \
        Melden(r, verlangt);                                                                 \
        return r;                                                                            \
    }
PREADV2(preadv2)
PREADV2(preadv64v2)
