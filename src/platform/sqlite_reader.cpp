#include "platform/sqlite_reader.h"

#include "platform/sqlite_provider.h"

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString engineMessage(sqlite3 *db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A file layer over the engine's own that maps a whole read-only database into memory, so
// that the engine reads its pages where they lie in the system's cache instead of copying
// each one with a system call. The engine maps files itself, but at most 2 GB of them (its
// build's limit); a body file is several. It only maps files it reads without a key: pages
// of an encrypted file are decrypted into the engine's own cache either way.
namespace mapped {

constexpr char kName[] = "kelvaro-mapped";
// Pages fetched between two releases of the mapping's pages from this process's memory: the
// pages stay in the system's cache, and a page still in use is simply mapped in again. So a
// scan of a 6 GB file does not show 6 GB in use.
constexpr qint64 kFetchesBetweenReleases = 16384; // 64 MB of 4 KB pages

sqlite3_vfs *base = nullptr;

struct File {
    sqlite3_file file; // first: the engine sees this
    char *map = nullptr;
    sqlite3_int64 size = 0;
    qint64 fetches = 0;
    sqlite3_file *under() { return reinterpret_cast<sqlite3_file *>(this + 1); }
};
static_assert(sizeof(File) % alignof(std::max_align_t) == 0);

File *of(sqlite3_file *f) {
    return reinterpret_cast<File *>(f);
}
sqlite3_file *under(sqlite3_file *f) {
    return of(f)->under();
}
const sqlite3_io_methods *methodsUnder(sqlite3_file *f) {
    return under(f)->pMethods;
}

int close(sqlite3_file *f) {
    File *file = of(f);
    if (file->map) munmap(file->map, size_t(file->size));
    file->map = nullptr;
    return methodsUnder(f)->xClose(under(f));
}
int read(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset) {
    return methodsUnder(f)->xRead(under(f), buffer, amount, offset);
}
int write(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset) {
    return methodsUnder(f)->xWrite(under(f), buffer, amount, offset);
}
int truncate(sqlite3_file *f, sqlite3_int64 size) {
    return methodsUnder(f)->xTruncate(under(f), size);
}
int sync(sqlite3_file *f, int flags) {
    return methodsUnder(f)->xSync(under(f), flags);
}
int fileSize(sqlite3_file *f, sqlite3_int64 *size) {
    return methodsUnder(f)->xFileSize(under(f), size);
}
int lock(sqlite3_file *f, int level) {
    return methodsUnder(f)->xLock(under(f), level);
}
int unlock(sqlite3_file *f, int level) {
    return methodsUnder(f)->xUnlock(under(f), level);
}
int checkReservedLock(sqlite3_file *f, int *out) {
    return methodsUnder(f)->xCheckReservedLock(under(f), out);
}
int fileControl(sqlite3_file *f, int op, void *arg) {
    return methodsUnder(f)->xFileControl(under(f), op, arg);
}
int sectorSize(sqlite3_file *f) {
    return methodsUnder(f)->xSectorSize(under(f));
}
int deviceCharacteristics(sqlite3_file *f) {
    return methodsUnder(f)->xDeviceCharacteristics(under(f));
}
int shmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out) {
    return methodsUnder(f)->xShmMap(under(f), region, size, extend, out);
}
int shmLock(sqlite3_file *f, int offset, int n, int flags) {
    return methodsUnder(f)->xShmLock(under(f), offset, n, flags);
}
void shmBarrier(sqlite3_file *f) {
    methodsUnder(f)->xShmBarrier(under(f));
}
int shmUnmap(sqlite3_file *f, int deleteFlag) {
    return methodsUnder(f)->xShmUnmap(under(f), deleteFlag);
}
int fetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out) {
    File *file = of(f);
    *out = nullptr; // the engine then reads the page as usual
    if (!file->map || offset + amount > file->size) return SQLITE_OK;
    if (++file->fetches % kFetchesBetweenReleases == 0)
        madvise(file->map, size_t(file->size), MADV_DONTNEED);
    *out = file->map + offset;
    return SQLITE_OK;
}
int unfetch(sqlite3_file *, sqlite3_int64, void *) {
    return SQLITE_OK;
}

const sqlite3_io_methods kMethods = {
    3,
    close,
    read,
    write,
    truncate,
    sync,
    fileSize,
    lock,
    unlock,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

int open(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags) {
    File *file = of(f);
    file->file.pMethods = nullptr;
    file->map = nullptr;
    file->size = 0;
    file->fetches = 0;
    const int rc = base->xOpen(base, name, file->under(), flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    file->file.pMethods = &kMethods;
    if (name && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READONLY)) {
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
            void *map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                file->map = static_cast<char *>(map);
                file->size = st.st_size;
            }
        }
        if (fd >= 0) ::close(fd);
    }
    return SQLITE_OK;
}

// The rest of the layer is the engine's own.
int remove(sqlite3_vfs *, const char *name, int syncDir) {
    return base->xDelete(base, name, syncDir);
}
int access(sqlite3_vfs *, const char *name, int flags, int *out) {
    return base->xAccess(base, name, flags, out);
}
int fullPathname(sqlite3_vfs *, const char *name, int size, char *out) {
    return base->xFullPathname(base, name, size, out);
}
void *dlOpen(sqlite3_vfs *, const char *name) {
    return base->xDlOpen(base, name);
}
void dlError(sqlite3_vfs *, int size, char *out) {
    base->xDlError(base, size, out);
}
void (*dlSym(sqlite3_vfs *, void *handle, const char *symbol))(void) {
    return base->xDlSym(base, handle, symbol);
}
void dlClose(sqlite3_vfs *, void *handle) {
    base->xDlClose(base, handle);
}
int randomness(sqlite3_vfs *, int size, char *out) {
    return base->xRandomness(base, size, out);
}
int sleep(sqlite3_vfs *, int micros) {
    return base->xSleep(base, micros);
}
int currentTime(sqlite3_vfs *, double *out) {
    return base->xCurrentTime(base, out);
}
int lastError(sqlite3_vfs *, int size, char *out) {
    return base->xGetLastError ? base->xGetLastError(base, size, out) : 0;
}
int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) {
    return base->xCurrentTimeInt64(base, out);
}

// Registers the layer once; its name, or null (the engine's default) if that failed.
const char *layer() {
    static sqlite3_vfs vfs;
    static const char *name = [] {
        base = sqlite3_vfs_find(nullptr);
        if (!base || base->iVersion < 2) return static_cast<const char *>(nullptr);
        vfs = *base;
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(File)) + base->szOsFile;
        vfs.zName = kName;
        vfs.pNext = nullptr;
        vfs.pAppData = nullptr;
        vfs.xOpen = open;
        vfs.xDelete = remove;
        vfs.xAccess = access;
        vfs.xFullPathname = fullPathname;
        vfs.xDlOpen = dlOpen;
        vfs.xDlError = dlError;
        vfs.xDlSym = dlSym;
        vfs.xDlClose = dlClose;
        vfs.xRandomness = randomness;
        vfs.xSleep = sleep;
        vfs.xCurrentTime = currentTime;
        vfs.xGetLastError = lastError;
        vfs.xCurrentTimeInt64 = currentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? kName : nullptr;
    }();
    return name;
}

} // namespace mapped
} // namespace

SqliteReader::SqliteReader(const QString &path, const QString &key) : path_(path) {
    db_ = openSqliteReadOnly(path, key, key.isEmpty() ? mapped::layer() : nullptr);
    // The engine fetches pages through the layer only while memory-mapped reading is on; the
    // size it is given here is capped by its build and does not limit the layer's map.
    if (key.isEmpty()) sqlite3_exec(db_, "PRAGMA mmap_size = 1048576;", nullptr, nullptr, nullptr);
}

SqliteReader::~SqliteReader() {
    sqlite3_close_v2(db_);
}

SqliteReadTransaction::SqliteReadTransaction(SqliteReader &reader) : db_(reader.handle()) {
    // A deferred transaction takes the file's shared lock at its first read and keeps it.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(engineMessage(db_));
}

SqliteReadTransaction::~SqliteReadTransaction() {
    // Nothing was written: ending it cannot lose anything, only drop the lock.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteRows::SqliteRows(SqliteReader &reader, const QString &sql) : reader_(reader) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(reader.handle(), text.constData(), int(text.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        const QString message = engineMessage(reader.handle());
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(message);
    }
    if (!stmt_) throw DbError(QStringLiteral("Query has no statement"));
}

SqliteRows::~SqliteRows() {
    sqlite3_finalize(stmt_);
}

void SqliteRows::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        throw DbError(engineMessage(reader_.handle()));
}

bool SqliteRows::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(engineMessage(reader_.handle()));
}

void SqliteRows::reset() {
    sqlite3_reset(stmt_);
}

int SqliteRows::columnIndex(const QString &name) const {
    for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(stmt_, i)), Qt::CaseInsensitive) ==
            0)
            return i;
    throw DbError(QStringLiteral("Field '%1' not found").arg(name));
}

bool SqliteRows::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 SqliteRows::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string_view SqliteRows::bytes(int column) const {
    // The blob form leaves stored text as it is (UTF-8 here), without any conversion.
    const auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
    const int size = sqlite3_column_bytes(stmt_, column);
    return data ? std::string_view(data, size_t(size)) : std::string_view();
}

QString SqliteRows::text(int column) const {
    const std::string_view b = bytes(column);
    return QString::fromUtf8(b.data(), qsizetype(b.size()));
}

SqliteValueReader::SqliteValueReader(SqliteReader &reader, const QString &table,
                                     const QString &column)
    : reader_(reader), table_(table.toUtf8()), column_(column.toUtf8()) {}

SqliteValueReader::~SqliteValueReader() {
    sqlite3_blob_close(blob_);
}

qint64 SqliteValueReader::open(qint64 rowid) {
    // Moving an open handle keeps the engine's cursor; after a failure the handle is dead
    // and the next row opens a new one.
    const int rc = blob_ ? sqlite3_blob_reopen(blob_, rowid)
                         : sqlite3_blob_open(reader_.handle(), "main", table_.constData(),
                                             column_.constData(), rowid, 0, &blob_);
    if (rc != SQLITE_OK) {
        const QString message = engineMessage(reader_.handle());
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        throw DbError(message);
    }
    return sqlite3_blob_bytes(blob_);
}

void SqliteValueReader::read(char *to, qint64 size, qint64 offset) {
    if (!blob_ || sqlite3_blob_read(blob_, to, int(size), int(offset)) != SQLITE_OK) {
        const QString message = engineMessage(reader_.handle());
        sqlite3_blob_close(blob_);
        blob_ = nullptr;
        throw DbError(message.isEmpty() ? QStringLiteral("No value to read") : message);
    }
}
