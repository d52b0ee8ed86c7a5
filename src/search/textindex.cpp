#include "search/textindex.h"

#include "dataaccess/schema.h"
#include "platform/sqlite_bulk.h"
#include "platform/sqlite_reader.h"
#include "search/fulltextscope.h"
#include "search/substring.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>

namespace textindex {

const char *const kFileName = "kelvaidx.dbx";

namespace {

constexpr int kFormat = 1;
// A character: a code point, or kNotACharacter plus the byte for a byte that is no part of a
// well-formed UTF-8 character. Both fit in 22 bits.
constexpr quint32 kNotACharacter = 0x110000;
constexpr int kCharacterBits = 22;
// Gram keys, 44 bits: a pair is (a << 22) | b, a single character (c << 22) | kAlone (no
// character has that value); the database (0: kelva.dbx, 1: kelva2.dbx) is bit 46 of a key.
constexpr quint32 kAlone = (1u << kCharacterBits) - 1;
constexpr int kPartShift = 46;

quint64 pairGram(quint32 a, quint32 b) {
    return (quint64(a) << kCharacterBits) | b;
}
quint64 singleGram(quint32 c) {
    return pairGram(c, kAlone);
}
qint64 keyOf(int part, quint64 gram) {
    return qint64((quint64(part) << kPartShift) | gram);
}

// Calls f(character) for each character of UTF-8 bytes. A sequence that is cut short,
// overlong, a surrogate or beyond U+10FFFF yields its first byte as a character of its own and
// decoding goes on at the next byte: so a needle (well-formed) starts at a character wherever
// its bytes occur.
template <class F> void forEachCharacter(std::string_view text, F &&f) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            f(quint32(c));
            ++i;
            continue;
        }
        size_t len = 0;
        quint32 cp = 0, least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07, least = 0x10000;
        }
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned d = p[i + k];
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            f(kNotACharacter + c);
            ++i;
            continue;
        }
        f(cp);
        i += len;
    }
}

void putVarint(std::string &out, quint32 value) {
    while (value >= 0x80) {
        out.push_back(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

// Reads a varint at `p`; returns the position after it.
const unsigned char *getVarint(const unsigned char *p, const unsigned char *end, quint32 &value) {
    value = 0;
    for (int shift = 0; p < end && shift < 35; shift += 7) {
        const unsigned b = *p++;
        value |= quint32(b & 0x7F) << shift;
        if (!(b & 0x80)) return p;
    }
    throw DbError(QStringLiteral("The full-text index is damaged"));
}

struct FileStamp {
    qint64 size = -1;
    qint64 mtime = -1; // nanoseconds
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// ---------------------------------------------------------------------------------------
// Building

// Where a batch's lists go, and where the merge reads them back: a plain file, or for an
// encrypted database a table of a temporary file keyed like it (what the lists say about
// its chapters never lies on disk unencrypted).
class BatchSink {
  public:
    virtual ~BatchSink() = default;
    virtual void put(quint64 gram, quint32 count, quint32 last, const std::string &bytes) = 0;
    virtual void close() = 0;
};
// What the merge counts as read of a list (for its progress).
qint64 listSize(const std::string &bytes) {
    return qint64(20 + bytes.size());
}

class BatchSource {
  public:
    virtual ~BatchSource() = default;
    // The next list; false at the end.
    virtual bool next(quint64 &gram, quint32 &count, quint32 &last, std::string &bytes) = 0;
};

// A batch file belongs to one thread at a time: the unlocked reads and writes spare a lock
// per list.
class FileSink : public BatchSink {
  public:
    explicit FileSink(const QString &path) : path_(path) {
        file_ = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!file_) throw DbError(QStringLiteral("Cannot write %1").arg(path));
        buffer_.resize(1 << 20);
        std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    }
    ~FileSink() override {
        if (file_) std::fclose(file_);
    }
    void put(quint64 gram, quint32 count, quint32 last, const std::string &bytes) override {
        const quint32 head[3] = {count, last, quint32(bytes.size())};
        ok_ = ok_ && fwrite_unlocked(&gram, sizeof gram, 1, file_) == 1 &&
              fwrite_unlocked(head, sizeof head, 1, file_) == 1 &&
              fwrite_unlocked(bytes.data(), 1, bytes.size(), file_) == bytes.size();
    }
    void close() override {
        ok_ = std::fclose(std::exchange(file_, nullptr)) == 0 && ok_;
        if (!ok_) throw DbError(QStringLiteral("Cannot write %1").arg(path_));
    }

  private:
    QString path_;
    FILE *file_ = nullptr;
    std::vector<char> buffer_;
    bool ok_ = true;
};

class FileSource : public BatchSource {
  public:
    explicit FileSource(const QString &path) {
        file_ = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!file_) throw DbError(QStringLiteral("Cannot read %1").arg(path));
        buffer_.resize(1 << 20);
        std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    }
    ~FileSource() override { std::fclose(file_); }
    bool next(quint64 &gram, quint32 &count, quint32 &last, std::string &bytes) override {
        quint32 head[3];
        if (fread_unlocked(&gram, sizeof gram, 1, file_) != 1) return false;
        if (fread_unlocked(head, sizeof head, 1, file_) != 1) throw damaged();
        count = head[0];
        last = head[1];
        bytes.resize(head[2]);
        if (fread_unlocked(bytes.data(), 1, bytes.size(), file_) != bytes.size()) throw damaged();
        return true;
    }

  private:
    static DbError damaged() {
        return DbError(QStringLiteral("A temporary index file is cut short"));
    }
    FILE *file_ = nullptr;
    std::vector<char> buffer_;
};

// Batches as row ranges of one table "lists" (rows come back in the order written).
class TableSink : public BatchSink {
  public:
    TableSink(SqliteBulkFile &file, qint64 &rows) : file_(file), rows_(rows) {
        file_.begin();
        insert_ = std::make_unique<SqliteBulkStatement>(
            file_, QStringLiteral("INSERT INTO lists(rowid,gram,count,last,data) VALUES "
                                  "(?1,?2,?3,?4,?5)"));
    }
    void put(quint64 gram, quint32 count, quint32 last, const std::string &bytes) override {
        insert_->bind(1, ++rows_);
        insert_->bind(2, qint64(gram));
        insert_->bind(3, count);
        insert_->bind(4, last);
        insert_->bindBlob(5, bytes);
        insert_->step();
    }
    void close() override {
        insert_.reset();
        file_.commit();
    }

  private:
    SqliteBulkFile &file_;
    qint64 &rows_;
    std::unique_ptr<SqliteBulkStatement> insert_;
};

class TableSource : public BatchSource {
  public:
    TableSource(SqliteReader &reader, qint64 first, qint64 last)
        : rows_(reader, QStringLiteral("SELECT gram,count,last,data FROM lists WHERE rowid "
                                       "BETWEEN %1 AND %2 ORDER BY rowid")
                            .arg(first)
                            .arg(last)) {}
    bool next(quint64 &gram, quint32 &count, quint32 &last, std::string &bytes) override {
        if (!rows_.step()) return false;
        gram = quint64(rows_.integer(0));
        count = quint32(rows_.integer(1));
        last = quint32(rows_.integer(2));
        bytes = rows_.bytes(3);
        return true;
    }

  private:
    SqliteRows rows_;
};

// A flat array of 64-bit entries in memory of its own, in large pages where the system offers
// them: sorting scatters entries over the whole array, and in small pages nearly every such
// write would also miss the processor's cache of page addresses.
class EntryArray {
  public:
    EntryArray() = default;
    explicit EntryArray(size_t capacity) { grow(capacity); }
    EntryArray(const EntryArray &) = delete;
    EntryArray &operator=(const EntryArray &) = delete;
    EntryArray(EntryArray &&other) noexcept { swap(other); }
    EntryArray &operator=(EntryArray &&other) noexcept {
        EntryArray(std::move(other)).swap(*this);
        return *this;
    }
    ~EntryArray() {
        if (data_) munmap(data_, bytesFor(capacity_));
    }
    void swap(EntryArray &other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

    quint64 *begin() { return data_; }
    quint64 *end() { return data_ + size_; }
    const quint64 *begin() const { return data_; }
    const quint64 *end() const { return data_ + size_; }
    quint64 operator[](size_t i) const { return data_[i]; }
    quint64 &operator[](size_t i) { return data_[i]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool allocated() const { return data_ != nullptr; }
    void clear() { size_ = 0; }
    void resize(size_t size) {
        if (size > capacity_) grow(std::max(size, capacity_ * 2));
        size_ = size;
    }
    void push_back(quint64 value) {
        if (size_ == capacity_) grow(std::max<size_t>(capacity_ * 2, 1 << 16));
        data_[size_++] = value;
    }

  private:
    static constexpr size_t kLargePage = size_t(2) << 20;
    static size_t bytesFor(size_t capacity) {
        return (capacity * sizeof(quint64) + kLargePage - 1) / kLargePage * kLargePage;
    }
    void grow(size_t capacity) {
        const size_t bytes = bytesFor(capacity);
        void *p = data_ ? mremap(data_, bytesFor(capacity_), bytes, MREMAP_MAYMOVE)
                        : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                               -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE); // only advice: small pages work too
        data_ = static_cast<quint64 *>(p);
        capacity_ = bytes / sizeof(quint64);
    }

    quint64 *data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

// The arrays of the batches, used again from batch to batch: memory the system hands out
// afresh must first be cleared page by page, which cost as much as the sorting itself.
class ArrayPool {
  public:
    explicit ArrayPool(size_t capacity) : capacity_(capacity) {}
    EntryArray take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                EntryArray array = std::move(free_.back());
                free_.pop_back();
                return array;
            }
        }
        return EntryArray(capacity_);
    }
    void give(EntryArray array) {
        if (!array.allocated()) return;
        array.clear();
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(array));
    }
    size_t capacity() const { return capacity_; }

  private:
    const size_t capacity_;
    std::mutex mutex_;
    std::vector<EntryArray> free_;
};

// The grams of one batch of chapters as (gram << 20) | chapter within the batch, sorted at the
// end into lists: per gram, the chapters in increasing order as varints, the first as it is,
// each next one as the step from the one before. Sorting one flat array in a few passes keeps
// to memory in order, where collecting lists gram by gram would jump about for every character.
class Batch {
  public:
    static constexpr int kDocBits = 20;

    // Entries a batch holds for `budget` bytes: its array and the sort's copy take half each.
    static size_t capacityFor(qint64 budget) { return size_t(std::max<qint64>(budget / 16, 1)); }

    explicit Batch(ArrayPool &pool) : pool_(pool), capacity_(pool.capacity()) {}
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
    ~Batch() { pool_.give(std::move(entries_)); }

    // Whether a chapter of `bytes` bytes still fits (its first chapter always does).
    bool fits(quint32 doc, size_t bytes) const {
        return entries_.empty() ||
               (doc - firstDoc_ < (1u << kDocBits) && entries_.size() + 2 * bytes <= capacity_);
    }
    void add(quint64 gram, quint32 doc) {
        if (entries_.empty()) {
            firstDoc_ = doc;
            if (!entries_.allocated()) entries_ = pool_.take();
        }
        entries_.push_back((gram << kDocBits) | (doc - firstDoc_));
    }
    bool empty() const { return entries_.empty(); }

    // Hands the lists over in gram order, then empties.
    void writeTo(BatchSink &sink) {
        sortEntries();
        std::string bytes;
        const quint64 docMask = (quint64(1) << kDocBits) - 1;
        for (size_t i = 0; i < entries_.size();) {
            const quint64 gram = entries_[i] >> kDocBits;
            bytes.clear();
            quint32 count = 0, last = 0;
            for (; i < entries_.size() && (entries_[i] >> kDocBits) == gram; ++i) {
                const quint32 doc = firstDoc_ + quint32(entries_[i] & docMask);
                if (count > 0 && doc == last) continue; // the same chapter again
                putVarint(bytes, count == 0 ? doc : doc - last);
                last = doc;
                ++count;
            }
            sink.put(gram, count, last, bytes);
        }
        sink.close();
        pool_.give(std::move(entries_));
        entries_ = {};
    }

  private:
    // Least significant digit first, 11 bits at a time; a digit that is the same in every
    // entry costs no pass. Chapters are added in increasing order and each pass keeps the
    // order of equal digits, so sorting by the gram bits alone leaves every gram's chapters
    // in order: four passes instead of six.
    void sortEntries() {
        constexpr int kBits = 11;
        constexpr size_t kBuckets = size_t(1) << kBits;
        EntryArray other = pool_.take();
        other.resize(entries_.size());
        std::vector<size_t> counts(kBuckets);
        for (int shift = kDocBits; shift < 64; shift += kBits) {
            std::fill(counts.begin(), counts.end(), 0);
            for (const quint64 e : entries_)
                ++counts[(e >> shift) & (kBuckets - 1)];
            if (std::find(counts.begin(), counts.end(), entries_.size()) != counts.end()) continue;
            size_t sum = 0;
            for (size_t &c : counts)
                sum += std::exchange(c, sum);
            for (const quint64 e : entries_)
                other[counts[(e >> shift) & (kBuckets - 1)]++] = e;
            entries_.swap(other);
        }
        pool_.give(std::move(other));
    }

    ArrayPool &pool_;
    size_t capacity_;
    quint32 firstDoc_ = 0;
    EntryArray entries_;
};

// One batch read back list by list.
class BatchReader {
  public:
    explicit BatchReader(std::unique_ptr<BatchSource> source) : source_(std::move(source)) {
        next();
    }

    bool atEnd() const { return atEnd_; }
    quint64 gram = 0;
    quint32 count = 0, last = 0;
    std::string bytes;
    qint64 consumed = 0;

    void next() {
        atEnd_ = !source_->next(gram, count, last, bytes);
        if (!atEnd_) consumed += listSize(bytes);
    }

  private:
    std::unique_ptr<BatchSource> source_;
    bool atEnd_ = false;
};

// Merges the batch files of one database into the index's list table. The batches hold
// consecutive ranges of chapters, so a gram's list is its batches' lists one after another.
// A list is stored as a 0 byte and its varints, or as a 1 byte and a bitmap of all `docs`
// chapters when that is smaller.
qint64 mergeBatches(std::vector<std::unique_ptr<BatchReader>> readers, int part, quint32 docs,
                    SqliteBulkFile &index, const libraryimport::ImportProgress &progress,
                    qint64 &done) {
    SqliteBulkStatement insert(index,
                               QStringLiteral("INSERT INTO postings(gram,data) VALUES (?1,?2)"));
    const size_t bitmapBytes = (size_t(docs) + 7) / 8;
    std::string out;
    qint64 grams = 0;
    std::vector<BatchReader *> same;
    for (;;) {
        quint64 gram = ~quint64(0);
        for (const auto &r : readers)
            if (!r->atEnd()) gram = std::min(gram, r->gram);
        if (gram == ~quint64(0)) break;
        same.clear();
        size_t bytes = 0;
        for (const auto &r : readers)
            if (!r->atEnd() && r->gram == gram) {
                same.push_back(r.get());
                bytes += r->bytes.size();
            }
        out.clear();
        if (bitmapBytes < bytes) {
            out.assign(1 + bitmapBytes, '\0');
            out[0] = 1;
            auto *bits = reinterpret_cast<unsigned char *>(out.data() + 1);
            for (BatchReader *r : same) {
                const auto *p = reinterpret_cast<const unsigned char *>(r->bytes.data());
                const auto *end = p + r->bytes.size();
                quint32 doc = 0, value = 0;
                for (bool first = true; p < end; first = false) {
                    p = getVarint(p, end, value);
                    doc = first ? value : doc + value;
                    bits[doc >> 3] |= quint8(1u << (doc & 7));
                }
            }
        } else {
            out.push_back('\0');
            quint32 previous = 0;
            bool any = false;
            for (BatchReader *r : same) {
                const auto *p = reinterpret_cast<const unsigned char *>(r->bytes.data());
                const auto *end = p + r->bytes.size();
                quint32 firstDoc = 0;
                const auto *rest = getVarint(p, end, firstDoc);
                putVarint(out, any ? firstDoc - previous : firstDoc);
                out.append(reinterpret_cast<const char *>(rest), size_t(end - rest));
                previous = r->last;
                any = true;
            }
        }
        insert.bind(1, keyOf(part, gram));
        insert.bindBlob(2, out);
        insert.step();
        ++grams;
        for (BatchReader *r : same) {
            const qint64 before = r->consumed;
            r->next();
            done += r->consumed - before;
        }
        if ((grams & 0xFFFF) == 0) progress.step(done);
    }
    progress.step(done);
    return grams;
}

// The batches of one database: files in the work folder, or, for an encrypted database, row
// ranges of a table in a temporary file keyed like it.
class BatchStore {
  public:
    BatchStore(const QString &work, const QString &prefix, const QString &key)
        : work_(work), prefix_(prefix), key_(key) {
        if (key.isEmpty()) return;
        tablePath_ = work + QLatin1Char('/') + prefix + QStringLiteral("-lists.dbx");
        table_ = std::make_unique<SqliteBulkFile>(tablePath_, key);
        table_->setFastUnsafeWrites();
        table_->execute(QStringLiteral(
            "CREATE TABLE lists (gram INTEGER, count INTEGER, last INTEGER, data BLOB)"));
    }
    ~BatchStore() { discard(); }

    // Removes what was written.
    void discard() {
        sourceReader_.reset();
        table_.reset();
        for (const QString &file : std::exchange(files_, {}))
            QFile::remove(file);
        if (!tablePath_.isEmpty()) QFile::remove(tablePath_);
    }

    // Writes one batch.
    void write(Batch &batch);
    int count() const { return table_ ? int(ranges_.size()) : int(files_.size()); }
    qint64 written() const { return written_; }

    // Readers of every batch in order; no batch may be written after.
    std::vector<std::unique_ptr<BatchReader>> readers() {
        std::vector<std::unique_ptr<BatchReader>> out;
        if (table_) {
            table_->close();
            sourceReader_ = std::make_unique<SqliteReader>(tablePath_, key_);
            for (const auto &[first, last] : ranges_)
                out.push_back(std::make_unique<BatchReader>(
                    std::make_unique<TableSource>(*sourceReader_, first, last)));
        } else {
            for (const QString &file : files_)
                out.push_back(std::make_unique<BatchReader>(std::make_unique<FileSource>(file)));
        }
        return out;
    }

  private:
    // Counts what goes through to the sink.
    class Counting : public BatchSink {
      public:
        Counting(BatchSink &sink, qint64 &written) : sink_(sink), written_(written) {}
        void put(quint64 gram, quint32 count, quint32 last, const std::string &bytes) override {
            written_ += listSize(bytes);
            sink_.put(gram, count, last, bytes);
        }
        void close() override { sink_.close(); }

      private:
        BatchSink &sink_;
        qint64 &written_;
    };

    QString work_, prefix_, key_, tablePath_;
    std::unique_ptr<SqliteBulkFile> table_;
    std::unique_ptr<SqliteReader> sourceReader_;
    qint64 rows_ = 0, written_ = 0;
    std::vector<std::pair<qint64, qint64>> ranges_;
    QStringList files_;
};

void BatchStore::write(Batch &batch) {
    if (table_) {
        const qint64 first = rows_ + 1;
        TableSink sink(*table_, rows_);
        Counting counting(sink, written_);
        batch.writeTo(counting);
        ranges_.emplace_back(first, rows_);
    } else {
        const QString path = work_ + QStringLiteral("/%1-%2.lists").arg(prefix_).arg(files_.size());
        files_ << path;
        FileSink sink(path);
        Counting counting(sink, written_);
        batch.writeTo(counting);
    }
}

// The grams of one chapter seen so far, to add each to a batch once: a chapter repeats most
// of its characters and pairs, and what is not added need not be sorted. Open addressing;
// a slot belongs to the current chapter when its stamp is the chapter's.
class ChapterGrams {
  public:
    ChapterGrams() { resize(size_t(1) << 14); }

    void startChapter() {
        count_ = 0;
        if (++stamp_ == 0) { // after four billion chapters: clear the old stamps
            std::fill(stamps_.begin(), stamps_.end(), 0);
            stamp_ = 1;
        }
    }
    // Whether `gram` is new in this chapter (it is remembered).
    bool insert(quint64 gram) {
        size_t i = slotOf(gram);
        while (stamps_[i] == stamp_) {
            if (keys_[i] == gram) return false;
            i = (i + 1) & mask_;
        }
        stamps_[i] = stamp_;
        keys_[i] = gram;
        if (++count_ * 2 > keys_.size()) grow();
        return true;
    }

  private:
    size_t slotOf(quint64 gram) const {
        return size_t((gram * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    }
    void resize(size_t size) {
        keys_.assign(size, 0);
        stamps_.assign(size, 0);
        mask_ = size - 1;
        shift_ = 64 - std::countr_zero(size);
    }
    // Twice the slots, keeping this chapter's grams.
    void grow() {
        std::vector<quint64> kept;
        for (size_t i = 0; i < keys_.size(); ++i)
            if (stamps_[i] == stamp_) kept.push_back(keys_[i]);
        resize(keys_.size() * 2);
        for (const quint64 gram : kept) {
            size_t i = slotOf(gram);
            while (stamps_[i] == stamp_)
                i = (i + 1) & mask_;
            stamps_[i] = stamp_;
            keys_[i] = gram;
        }
    }

    std::vector<quint64> keys_;
    std::vector<quint32> stamps_;
    quint32 stamp_ = 0;
    size_t count_ = 0, mask_ = 0;
    int shift_ = 0;
};

// Reads the bodies of one database in index order, adding their grams to batches that are
// written out whenever the memory budget is reached. A full batch is sorted and written on a
// thread of its own while the next one fills, so reading and sorting use both cores; memory
// is then at most one and a half budgets (the batch filling, the one sorting and its copy).
class Collector {
  public:
    Collector(BatchStore &store, ArrayPool &pool)
        : store_(store), pool_(pool), batch_(std::make_unique<Batch>(pool)) {}
    Collector(const Collector &) = delete;
    Collector &operator=(const Collector &) = delete;
    ~Collector() {
        if (writer_.joinable()) writer_.join();
    }

    void add(std::string_view body, quint32 doc) {
        if (!batch_->fits(doc, body.size())) handOver();
        Batch &batch = *batch_;
        seen_.startChapter();
        const auto addOnce = [&](quint64 gram) {
            if (seen_.insert(gram)) batch.add(gram, doc);
        };
        quint32 before = 0;
        bool any = false;
        forEachCharacter(body, [&](quint32 c) {
            addOnce(singleGram(c));
            if (any) addOnce(pairGram(before, c));
            before = c;
            any = true;
        });
    }

    void finish() {
        wait();
        if (!batch_->empty() || store_.count() == 0) store_.write(*batch_);
    }

  private:
    // Starts writing the full batch (after the one before it) and begins a new one.
    void handOver() {
        wait();
        writing_ = std::exchange(batch_, std::make_unique<Batch>(pool_));
        writer_ = std::thread([this] {
            try {
                store_.write(*writing_);
            } catch (...) {
                error_ = std::current_exception();
            }
        });
    }
    // Waits for the batch being written; its error, if any, is thrown here.
    void wait() {
        if (writer_.joinable()) writer_.join();
        writing_.reset();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

    BatchStore &store_;
    ArrayPool &pool_;
    ChapterGrams seen_;
    std::unique_ptr<Batch> batch_, writing_;
    std::thread writer_;
    std::exception_ptr error_;
};

QList<int> bodyTables(SqliteReader &reader) {
    static const QRegularExpression name(QStringLiteral("^wx(0|[1-9][0-9]{0,8})$"));
    QList<int> tables;
    SqliteRows rows(reader, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    while (rows.step()) {
        const auto match = name.match(rows.text(0));
        if (match.hasMatch()) tables << match.captured(1).toInt();
    }
    std::sort(tables.begin(), tables.end());
    return tables;
}

const char *const kIndexSchema = R"SQL(
CREATE TABLE meta (name TEXT PRIMARY KEY, value);
CREATE TABLE postings (gram INTEGER PRIMARY KEY, data BLOB NOT NULL);
CREATE TABLE tables1 (tbl INTEGER PRIMARY KEY, first INTEGER NOT NULL, last INTEGER NOT NULL);
CREATE TABLE docs1 (doc INTEGER PRIMARY KEY, tbl INTEGER NOT NULL, id INTEGER NOT NULL,
                    bid INTEGER NOT NULL DEFAULT 0);
CREATE TABLE docs2 (doc INTEGER PRIMARY KEY, id INTEGER NOT NULL, bid INTEGER NOT NULL DEFAULT 0,
                    fl1 TEXT NOT NULL DEFAULT '', fl2 TEXT NOT NULL DEFAULT '');
)SQL";

void setMeta(SqliteBulkFile &index, const QString &name, qint64 value) {
    SqliteBulkStatement set(index, QStringLiteral("INSERT INTO meta(name,value) VALUES (?1,?2)"));
    set.bind(1, name);
    set.bind(2, value);
    set.step();
}

} // namespace

QString pathBeside(const QString &textDatabasePath) {
    return QFileInfo(textDatabasePath).absolutePath() + QLatin1Char('/') +
           QString::fromLatin1(kFileName);
}

BuildStats build(const DatabaseFile &first, const DatabaseFile &second, const QString &indexPath,
                 const libraryimport::ImportProgress &progress, const BuildOptions &options) {
    BuildStats stats;
    // Taken before reading: a file changed meanwhile leaves the index stale, never wrong.
    const FileStamp stamps[2] = {stampOf(first.path), stampOf(second.path)};
    const QString folder = QFileInfo(indexPath).absolutePath();
    QTemporaryDir work(folder + QStringLiteral("/.kelvaidx-XXXXXX"));
    if (!work.isValid())
        throw DbError(QStringLiteral("Cannot make a temporary folder in %1").arg(folder));
    const QString building = work.path() + QStringLiteral("/index.dbx");
    SqliteBulkFile index(building, second.key);
    index.setFastUnsafeWrites();
    index.execute(QString::fromUtf8(kIndexSchema));

    quint32 docs[2] = {0, 0};
    BatchStore first1(work.path(), QStringLiteral("first"), first.key);
    BatchStore second1(work.path(), QStringLiteral("second"), second.key);
    BatchStore *stores[2] = {&first1, &second1};
    auto pool = std::make_unique<ArrayPool>(Batch::capacityFor(options.memoryBudget));
    // kelva.dbx: its body tables by number, each in id order.
    {
        SqliteReader reader(first.path, first.key);
        const QList<int> tables = bodyTables(reader);
        progress.startPhase(QStringLiteral("indexing kelva.dbx"), stamps[0].size);
        Collector collector(first1, *pool);
        index.begin();
        SqliteBulkStatement doc(
            index, QStringLiteral("INSERT INTO docs1(doc,tbl,id,bid) VALUES (?1,?2,?3,?4)"));
        SqliteBulkStatement table(
            index, QStringLiteral("INSERT INTO tables1(tbl,first,last) VALUES (?1,?2,?3)"));
        qint64 read = 0;
        for (const int t : tables) {
            const quint32 begin = docs[0];
            SqliteRows rows(reader, QStringLiteral("SELECT id,body,bid FROM %1 ORDER BY id")
                                        .arg(schema::bodyTableName(t)));
            while (rows.step()) {
                const std::string_view body = rows.bytes(1);
                collector.add(body, docs[0]);
                doc.bind(1, docs[0]);
                doc.bind(2, t);
                doc.bind(3, rows.integer(0));
                doc.bindColumn(4, rows, 2);
                doc.step();
                ++docs[0];
                read += qint64(body.size());
                if ((docs[0] & 255) == 0) progress.step(std::min(read, stamps[0].size));
            }
            table.bind(1, t);
            table.bind(2, begin);
            table.bind(3, docs[0]);
            table.step();
        }
        index.commit();
        collector.finish();
        stats.chapters[0] = docs[0];
        stats.bytes[0] = read;
        progress.step(stamps[0].size);
    }
    // kelva2.dbx: its one table in id order.
    {
        SqliteReader reader(second.path, second.key);
        progress.startPhase(QStringLiteral("indexing kelva2.dbx"), stamps[1].size);
        Collector collector(second1, *pool);
        index.begin();
        SqliteBulkStatement doc(
            index, QStringLiteral("INSERT INTO docs2(doc,id,bid,fl1,fl2) VALUES (?1,?2,?3,?4,?5)"));
        SqliteRows rows(reader, QStringLiteral("SELECT id,body,bid,fl1,fl2 FROM wx ORDER BY id"));
        qint64 read = 0;
        while (rows.step()) {
            const std::string_view body = rows.bytes(1);
            collector.add(body, docs[1]);
            doc.bind(1, docs[1]);
            doc.bind(2, rows.integer(0));
            for (int c = 2; c <= 4; ++c)
                doc.bindColumn(c + 1, rows, c);
            doc.step();
            ++docs[1];
            read += qint64(body.size());
            if ((docs[1] & 255) == 0) progress.step(std::min(read, stamps[1].size));
        }
        index.commit();
        collector.finish();
        stats.chapters[1] = docs[1];
        stats.bytes[1] = read;
        progress.step(stamps[1].size);
    }
    pool.reset();
    // The lists, merged from the batches.
    stats.batches = first1.count() + second1.count();
    progress.startPhase(QStringLiteral("writing the full-text index"),
                        first1.written() + second1.written());
    qint64 done = 0;
    index.begin();
    for (int part = 0; part < 2; ++part) {
        stats.grams +=
            mergeBatches(stores[part]->readers(), part, docs[part], index, progress, done);
        stores[part]->discard();
    }
    index.execute(QStringLiteral("CREATE INDEX docs1_bid ON docs1(tbl,bid)"));
    setMeta(index, QStringLiteral("format"), kFormat);
    setMeta(index, QStringLiteral("docs1"), docs[0]);
    setMeta(index, QStringLiteral("docs2"), docs[1]);
    setMeta(index, QStringLiteral("size1"), stamps[0].size);
    setMeta(index, QStringLiteral("mtime1"), stamps[0].mtime);
    setMeta(index, QStringLiteral("size2"), stamps[1].size);
    setMeta(index, QStringLiteral("mtime2"), stamps[1].mtime);
    index.commit();
    index.close();
    QFile::remove(indexPath);
    if (!QFile::rename(building, indexPath))
        throw DbError(QStringLiteral("Cannot move the full-text index to %1").arg(indexPath));
    stats.indexBytes = QFileInfo(indexPath).size();
    return stats;
}

// ---------------------------------------------------------------------------------------
// Answering

namespace {

using Bits = std::vector<quint64>;

bool has(const Bits &bits, quint32 doc) {
    return (bits[doc >> 6] >> (doc & 63)) & 1;
}

// An open index: its list table, what it was built from, and the chapters of each database.
struct OpenIndex {
    QString path, key;
    FileStamp own;
    std::unique_ptr<SqliteReader> reader;
    int format = 0;
    quint32 docs[2] = {};
    FileStamp built[2];
    std::vector<qint64> ids[2];                           // chapter id by index order
    std::map<qint64, std::pair<quint32, quint32>> tables; // kelva.dbx body table: its docs

    OpenIndex(const QString &indexPath, const QString &indexKey)
        : path(indexPath), key(indexKey), own(stampOf(indexPath)),
          reader(std::make_unique<SqliteReader>(indexPath, indexKey)) {
        SqliteRows meta(*reader, QStringLiteral("SELECT name,value FROM meta"));
        while (meta.step()) {
            const QString name = meta.text(0);
            const qint64 value = meta.integer(1);
            if (name == QLatin1String("format")) format = int(value);
            if (name == QLatin1String("docs1")) docs[0] = quint32(value);
            if (name == QLatin1String("docs2")) docs[1] = quint32(value);
            if (name == QLatin1String("size1")) built[0].size = value;
            if (name == QLatin1String("mtime1")) built[0].mtime = value;
            if (name == QLatin1String("size2")) built[1].size = value;
            if (name == QLatin1String("mtime2")) built[1].mtime = value;
        }
        if (format != kFormat) return;
        for (int part = 0; part < 2; ++part) {
            ids[part].reserve(docs[part]);
            SqliteRows rows(*reader, part == 0
                                         ? QStringLiteral("SELECT id FROM docs1 ORDER BY doc")
                                         : QStringLiteral("SELECT id FROM docs2 ORDER BY doc"));
            while (rows.step())
                ids[part].push_back(rows.integer(0));
            if (ids[part].size() != docs[part])
                throw DbError(QStringLiteral("The full-text index is damaged"));
        }
        SqliteRows rows(*reader, QStringLiteral("SELECT tbl,first,last FROM tables1"));
        while (rows.step())
            tables[rows.integer(0)] = {quint32(rows.integer(1)), quint32(rows.integer(2))};
    }

    // The chapters of database `part` whose list of `gram` holds them.
    Bits list(int part, quint64 gram) const {
        Bits bits((docs[part] + 63) / 64, 0);
        SqliteRows rows(*reader, QStringLiteral("SELECT data FROM postings WHERE gram=?1"));
        rows.bind(1, keyOf(part, gram));
        if (!rows.step()) return bits;
        const std::string_view data = rows.bytes(0);
        if (data.empty()) throw DbError(QStringLiteral("The full-text index is damaged"));
        const auto *p = reinterpret_cast<const unsigned char *>(data.data()) + 1;
        const auto *end = reinterpret_cast<const unsigned char *>(data.data()) + data.size();
        if (data[0] == 1) {
            if (size_t(end - p) != (size_t(docs[part]) + 7) / 8)
                throw DbError(QStringLiteral("The full-text index is damaged"));
            std::memcpy(bits.data(), p, size_t(end - p));
            return bits;
        }
        quint32 doc = 0, value = 0;
        for (bool firstOne = true; p < end; firstOne = false) {
            p = getVarint(p, end, value);
            doc = firstOne ? value : doc + value;
            if (doc >= docs[part]) throw DbError(QStringLiteral("The full-text index is damaged"));
            bits[doc >> 6] |= quint64(1) << (doc & 63);
        }
        return bits;
    }

    // The docs of kelva.dbx's rows in `table` that meet `condition`, in table order; nullopt
    // for a table the index does not know (the scan reports it).
    std::optional<std::vector<quint32>> rowsOf(qint64 table, const QString &condition) const {
        const auto at = tables.find(table);
        if (at == tables.end()) return std::nullopt;
        std::vector<quint32> out;
        if (condition.isEmpty()) {
            for (quint32 d = at->second.first; d < at->second.second; ++d)
                out.push_back(d);
            return out;
        }
        SqliteRows rows(*reader, QStringLiteral("SELECT doc FROM docs1 WHERE tbl=%1 AND (%2) "
                                                "ORDER BY doc")
                                     .arg(table)
                                     .arg(condition));
        while (rows.step())
            out.push_back(quint32(rows.integer(0)));
        return out;
    }

    // kelva.dbx's doc of chapter `id` in body table `table`: -1 when there is no such row,
    // nullopt for a table the index does not know.
    std::optional<qint64> docOf(qint64 table, qint64 id) const {
        const auto at = tables.find(table);
        if (at == tables.end()) return std::nullopt;
        const auto begin = ids[0].begin() + at->second.first;
        const auto end = ids[0].begin() + at->second.second;
        const auto found = std::lower_bound(begin, end, id);
        if (found == end || *found != id) return -1;
        return qint64(found - ids[0].begin());
    }
};

// The open index and the read handles its answers use, kept between searches: opening an
// encrypted file costs a key derivation.
struct Handles {
    std::unique_ptr<OpenIndex> index;
    std::map<std::pair<QString, QString>, std::unique_ptr<SqliteReader>> readers;
    std::map<std::pair<QString, QString>, std::unique_ptr<SqliteRows>> bodies;

    SqliteReader &reader(const DatabaseFile &file) {
        auto &r = readers[{file.path, file.key}];
        if (!r) r = std::make_unique<SqliteReader>(file.path, file.key);
        return *r;
    }
    // A statement for the body of one chapter, bound with its id.
    SqliteRows &bodyOf(const DatabaseFile &file, const QString &table) {
        auto &s = bodies[{file.path + QLatin1Char('|') + file.key, table}];
        if (!s)
            s = std::make_unique<SqliteRows>(
                reader(file), QStringLiteral("SELECT body FROM %1 WHERE id=?1 LIMIT 1").arg(table));
        return *s;
    }
    void clear() {
        bodies.clear();
        readers.clear();
        index.reset();
    }
};

std::mutex handlesMutex;
Handles &handles() {
    static Handles h;
    return h;
}

// Needles this many times rarer than the chapters in scope are checked body by body; more
// common ones are left to the scan, which reads every body faster than lookups one by one.
constexpr quint64 kMostCandidatesPerScope = 4;

} // namespace

bool isFresh(const QString &indexPath, const DatabaseFile &first, const DatabaseFile &second) {
    if (!QFile::exists(indexPath)) return false;
    try {
        OpenIndex index(indexPath, second.key);
        return index.format == kFormat && index.built[0] == stampOf(first.path) &&
               index.built[1] == stampOf(second.path);
    } catch (const DbError &) {
        return false;
    }
}

void forgetOpenIndex() {
    std::lock_guard lock(handlesMutex);
    handles().clear();
}

std::optional<std::vector<qint64>> find(const FullTextRequest &request,
                                        const std::function<bool()> &cancelled) {
    const QString path = pathBeside(request.first.path);
    const FileStamp own = stampOf(path);
    if (own.size < 0) return std::nullopt;
    std::lock_guard lock(handlesMutex);
    Handles &h = handles();
    if (!h.index || h.index->path != path || h.index->key != request.second.key ||
        !(h.index->own == own)) {
        h.clear();
        try {
            h.index = std::make_unique<OpenIndex>(path, request.second.key);
        } catch (const DbError &) {
            return std::nullopt; // no usable index: the scan answers
        }
    }
    const OpenIndex &index = *h.index;
    if (index.format != kFormat || !(index.built[0] == stampOf(request.first.path)) ||
        !(index.built[1] == stampOf(request.second.path)))
        return std::nullopt;
    const auto stop = [&] { return cancelled && cancelled(); };

    // The needle's characters and the chapters that may hold it.
    const std::string needle = request.text.toUtf8().toStdString();
    std::vector<quint32> chars;
    forEachCharacter(needle, [&](quint32 c) { chars.push_back(c); });
    const bool verify = chars.size() >= 3;
    Bits candidates[2];
    for (int part = 0; part < 2; ++part) {
        if (chars.empty()) {
            candidates[part].assign((index.docs[part] + 63) / 64, ~quint64(0));
        } else if (chars.size() == 1) {
            candidates[part] = index.list(part, singleGram(chars[0]));
        } else {
            std::vector<quint64> pairs;
            for (size_t i = 0; i + 1 < chars.size(); ++i)
                pairs.push_back(pairGram(chars[i], chars[i + 1]));
            std::sort(pairs.begin(), pairs.end());
            pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
            for (size_t i = 0; i < pairs.size(); ++i) {
                Bits bits = index.list(part, pairs[i]);
                if (i == 0) {
                    candidates[part] = std::move(bits);
                } else {
                    bool any = false;
                    for (size_t w = 0; w < bits.size(); ++w)
                        any = (candidates[part][w] &= bits[w]) || any;
                    if (!any) break;
                }
            }
        }
    }

    // The chapters in scope, in the scan's order: (database, doc).
    std::vector<std::pair<int, quint32>> scope;
    SqliteReader &catalogue = h.reader(request.catalogue);
    if (request.byVolume) {
        SqliteRows rows(catalogue, fulltext::volumesSql(request.scope, request.nofodao));
        while (rows.step()) {
            const auto doc = index.docOf(rows.integer(1), rows.integer(0));
            if (!doc) return std::nullopt;
            if (*doc >= 0) scope.emplace_back(0, quint32(*doc));
        }
    } else {
        std::vector<qint64> tables;
        {
            SqliteRows rows(catalogue, fulltext::bodyTablesSql(request.scope, request.nofodao));
            const int id = rows.columnIndex(QStringLiteral("id"));
            while (rows.step())
                tables.push_back(rows.integer(id));
        }
        const QString condition = fulltext::bodyRowsCondition(request.scope);
        for (const qint64 t : tables) {
            const auto docs = index.rowsOf(t, condition);
            if (!docs) return std::nullopt;
            for (const quint32 d : *docs)
                scope.emplace_back(0, d);
        }
    }
    {
        const QString condition = fulltext::secondRowsCondition(request.scope);
        if (condition.isEmpty()) {
            for (quint32 d = 0; d < index.docs[1]; ++d)
                scope.emplace_back(1, d);
        } else {
            SqliteRows rows(
                *index.reader,
                QStringLiteral("SELECT doc FROM docs2 WHERE %1 ORDER BY doc").arg(condition));
            while (rows.step())
                scope.emplace_back(1, quint32(rows.integer(0)));
        }
    }

    std::vector<std::pair<int, quint32>> found;
    for (const auto &[part, doc] : scope)
        if (has(candidates[part], doc)) found.emplace_back(part, doc);
    if (verify && found.size() > 64 && found.size() * kMostCandidatesPerScope > scope.size())
        return std::nullopt;

    std::vector<qint64> matches;
    matches.reserve(found.size());
    if (!verify) {
        for (const auto &[part, doc] : found)
            matches.push_back(index.ids[part][doc]);
        return matches;
    }
    // Each candidate's body, tested as the scan tests it.
    const SubstringFinder finder(needle);
    for (const auto &[part, doc] : found) {
        if (stop()) return std::nullopt;
        QString table = QStringLiteral("wx");
        if (part == 0) {
            const auto at = std::prev(std::upper_bound(
                index.tables.begin(), index.tables.end(), doc,
                [](quint32 d, const auto &entry) { return d < entry.second.first; }));
            table = schema::bodyTableName(int(at->first));
        }
        SqliteRows &body = h.bodyOf(part == 0 ? request.first : request.second, table);
        body.bind(1, index.ids[part][doc]);
        const bool match = body.step() && finder.foundIn(body.bytes(0));
        body.reset();
        if (match) matches.push_back(index.ids[part][doc]);
    }
    return matches;
}

} // namespace textindex
