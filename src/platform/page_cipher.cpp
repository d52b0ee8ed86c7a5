// The low-level SHA-1 calls are the cheapest way to start a MAC from a saved keyed state.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "platform/page_cipher.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sqlite3.h>
#include <string>
#include <vector>

// The engine's crypto layer: a table of functions it copies for every keyed handle it opens.
// Its library exports the table's accessors but ships no header for them.
extern "C" {
struct sqlcipher_provider {
    int (*activate)(void *ctx);
    int (*deactivate)(void *ctx);
    const char *(*get_provider_name)(void *ctx);
    int (*add_random)(void *ctx, void *buffer, int length);
    int (*random)(void *ctx, void *buffer, int length);
    int (*hmac)(void *ctx, unsigned char *hmac_key, int key_sz, unsigned char *in, int in_sz,
                unsigned char *in2, int in2_sz, unsigned char *out);
    int (*kdf)(void *ctx, const unsigned char *pass, int pass_sz, unsigned char *salt, int salt_sz,
               int workfactor, int key_sz, unsigned char *key);
    int (*cipher)(void *ctx, int mode, unsigned char *key, int key_sz, unsigned char *iv,
                  unsigned char *in, int in_sz, unsigned char *out);
    int (*set_cipher)(void *ctx, const char *cipher_name);
    const char *(*get_cipher)(void *ctx);
    int (*get_key_sz)(void *ctx);
    int (*get_iv_sz)(void *ctx);
    int (*get_block_sz)(void *ctx);
    int (*get_hmac_sz)(void *ctx);
    int (*ctx_copy)(void *target_ctx, void *source_ctx);
    int (*ctx_cmp)(void *c1, void *c2);
    int (*ctx_init)(void **ctx);
    int (*ctx_free)(void **ctx);
    int (*fips_status)(void *ctx);
    const char *(*get_provider_version)(void *ctx);
};
void *sqlcipher_malloc(int size);
void sqlcipher_free(void *ptr, int size);
int sqlcipher_register_provider(sqlcipher_provider *p);
void sqlcipher_activate();
int sqlcipher_openssl_setup(sqlcipher_provider *p);
}

namespace {

constexpr int kEncrypt = 1; // the engine's mode numbers, as OpenSSL's "enc" flag
constexpr int kKeySize = 32;
constexpr int kShaBlock = 64;
constexpr int kShaSize = 20;

sqlcipher_provider engine; // the engine's own functions, for anything this layer does not do
std::atomic<bool> installed{false};

// The cipher of the engine's context: its first and only member.
const EVP_CIPHER *cipherOf(void *ctx) {
    return ctx ? *static_cast<const EVP_CIPHER *const *>(ctx) : nullptr;
}

// One thread's keyed cipher, reused while the key and direction stay the same (only the
// page's IV changes).
struct CipherState {
    EVP_CIPHER_CTX *ctx = nullptr;
    EVP_CIPHER *cipher = nullptr;
    std::array<unsigned char, kKeySize> key{};
    int mode = -1;
    ~CipherState() {
        EVP_CIPHER_CTX_free(ctx); // cleanses the key schedule
        EVP_CIPHER_free(cipher);
        OPENSSL_cleanse(key.data(), key.size());
    }
};

int cipher(void *ctx, int mode, unsigned char *key, int keySize, unsigned char *iv,
           unsigned char *in, int inSize, unsigned char *out) {
    if (keySize != kKeySize || cipherOf(ctx) != EVP_aes_256_cbc() || inSize % 16 != 0 ||
        inSize <= 0)
        return engine.cipher(ctx, mode, key, keySize, iv, in, inSize, out);
    thread_local CipherState s;
    if (!s.ctx) {
        s.ctx = EVP_CIPHER_CTX_new();
        s.cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
        if (!s.ctx || !s.cipher) return SQLITE_ERROR;
    }
    const bool rekey = s.mode != mode || std::memcmp(s.key.data(), key, kKeySize) != 0;
    if (rekey) {
        s.mode = -1;
        if (EVP_CipherInit_ex2(s.ctx, s.cipher, key, iv, mode, nullptr) != 1) return SQLITE_ERROR;
        EVP_CIPHER_CTX_set_padding(s.ctx, 0);
        std::memcpy(s.key.data(), key, kKeySize);
        s.mode = mode;
    } else if (EVP_CipherInit_ex2(s.ctx, nullptr, nullptr, iv, mode, nullptr) != 1) {
        return SQLITE_ERROR;
    }
    int written = 0;
    if (EVP_CipherUpdate(s.ctx, out, &written, in, inSize) != 1 || written != inSize) {
        s.mode = -1;
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// One thread's MAC key, as the hash states after its inner and outer pads.
struct MacState {
    std::array<unsigned char, kShaBlock> key{};
    int keySize = -1;
    SHA_CTX inner{}, outer{};
    ~MacState() {
        OPENSSL_cleanse(key.data(), key.size());
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
    }
};

// HMAC-SHA1 of in and in2, the engine's page MAC.
int hmac(void *ctx, unsigned char *key, int keySize, unsigned char *in, int inSize,
         unsigned char *in2, int in2Size, unsigned char *out) {
    if (keySize <= 0 || keySize > kShaBlock || !in)
        return engine.hmac(ctx, key, keySize, in, inSize, in2, in2Size, out);
    thread_local MacState s;
    if (s.keySize != keySize || std::memcmp(s.key.data(), key, size_t(keySize)) != 0) {
        std::array<unsigned char, kShaBlock> pad{};
        for (int i = 0; i < kShaBlock; ++i)
            pad[size_t(i)] = (i < keySize ? key[i] : 0) ^ 0x36;
        SHA1_Init(&s.inner);
        SHA1_Update(&s.inner, pad.data(), pad.size());
        for (int i = 0; i < kShaBlock; ++i)
            pad[size_t(i)] = (i < keySize ? key[i] : 0) ^ 0x5c;
        SHA1_Init(&s.outer);
        SHA1_Update(&s.outer, pad.data(), pad.size());
        OPENSSL_cleanse(pad.data(), pad.size());
        s.key.fill(0);
        std::memcpy(s.key.data(), key, size_t(keySize));
        s.keySize = keySize;
    }
    unsigned char digest[kShaSize];
    SHA_CTX c = s.inner;
    SHA1_Update(&c, in, size_t(inSize));
    if (in2 && in2Size > 0) SHA1_Update(&c, in2, size_t(in2Size));
    SHA1_Final(digest, &c);
    c = s.outer;
    SHA1_Update(&c, digest, sizeof digest);
    SHA1_Final(out, &c);
    OPENSSL_cleanse(&c, sizeof c);
    return SQLITE_OK;
}

// Derived keys by what they were derived from. The costly derivation (the passphrase's) runs
// once per file and passphrase; the handles of this process hold those keys anyway.
struct Derived {
    std::string pass, salt;
    int rounds = 0;
    std::string key;
};
constexpr int kRememberedRounds = 1000; // below this the derivation costs nothing
constexpr size_t kRememberedKeys = 8;
std::mutex derivedMutex;
std::vector<Derived> derived; // newest last

int kdf(void *ctx, const unsigned char *pass, int passSize, unsigned char *salt, int saltSize,
        int rounds, int keySize, unsigned char *key) {
    if (rounds < kRememberedRounds || passSize < 0 || saltSize < 0 || keySize <= 0)
        return engine.kdf(ctx, pass, passSize, salt, saltSize, rounds, keySize, key);
    const std::string p(reinterpret_cast<const char *>(pass), size_t(passSize));
    const std::string s(reinterpret_cast<const char *>(salt), size_t(saltSize));
    {
        std::lock_guard lock(derivedMutex);
        for (const Derived &d : derived)
            if (d.rounds == rounds && d.key.size() == size_t(keySize) && d.salt == s &&
                d.pass == p) {
                std::memcpy(key, d.key.data(), size_t(keySize));
                return SQLITE_OK;
            }
    }
    const int rc = engine.kdf(ctx, pass, passSize, salt, saltSize, rounds, keySize, key);
    if (rc != SQLITE_OK) return rc;
    std::lock_guard lock(derivedMutex);
    if (derived.size() >= kRememberedKeys) {
        for (std::string *secret : {&derived.front().pass, &derived.front().key})
            OPENSSL_cleanse(secret->data(), secret->size());
        derived.erase(derived.begin());
    }
    derived.push_back(
        {p, s, rounds, std::string(reinterpret_cast<const char *>(key), size_t(keySize))});
    return SQLITE_OK;
}

// Whether the engine's table has the layout declared above and this layer computes what the
// engine's functions do, tried on one page's worth of made-up data.
bool agreesWithEngine(const sqlcipher_provider &p) {
    void *ctx = nullptr;
    if (p.ctx_init(&ctx) != SQLITE_OK || !ctx) return false;
    bool ok = p.set_cipher(ctx, "aes-256-cbc") == SQLITE_OK && p.get_key_sz(ctx) == kKeySize &&
              p.get_iv_sz(ctx) == 16 && p.get_block_sz(ctx) == 16 &&
              p.get_hmac_sz(ctx) == kShaSize && cipherOf(ctx) == EVP_aes_256_cbc() &&
              std::strcmp(p.get_provider_name(ctx), "openssl") == 0;
    if (ok) {
        constexpr int kSize = 4048;
        std::vector<unsigned char> key(kKeySize), iv(16), page(kSize), mine(kSize), theirs(kSize);
        for (size_t i = 0; i < page.size(); ++i)
            page[i] = static_cast<unsigned char>(i * 7 + 3);
        for (size_t i = 0; i < key.size(); ++i)
            key[i] = static_cast<unsigned char>(i * 13 + 1);
        for (size_t i = 0; i < iv.size(); ++i)
            iv[i] = static_cast<unsigned char>(i * 5 + 9);
        unsigned char number[4] = {7, 0, 0, 0};
        for (const int mode : {kEncrypt, 0}) {
            ok = ok &&
                 cipher(ctx, mode, key.data(), kKeySize, iv.data(), page.data(), kSize,
                        mine.data()) == SQLITE_OK &&
                 p.cipher(ctx, mode, key.data(), kKeySize, iv.data(), page.data(), kSize,
                          theirs.data()) == SQLITE_OK &&
                 mine == theirs;
        }
        unsigned char macMine[kShaSize], macTheirs[kShaSize];
        ok = ok &&
             hmac(ctx, key.data(), kKeySize, page.data(), kSize, number, 4, macMine) == SQLITE_OK &&
             p.hmac(ctx, key.data(), kKeySize, page.data(), kSize, number, 4, macTheirs) ==
                 SQLITE_OK &&
             std::memcmp(macMine, macTheirs, kShaSize) == 0;
    }
    p.ctx_free(&ctx);
    return ok;
}

} // namespace

bool usePageCipher() {
    static const bool done = [] {
        if (sqlite3_initialize() != SQLITE_OK) return false;
        // Keeps the engine's crypto layer active for the life of the process: it would
        // otherwise drop the registered table when its last keyed handle closes.
        sqlcipher_activate();
        auto *p =
            static_cast<sqlcipher_provider *>(sqlcipher_malloc(int(sizeof(sqlcipher_provider))));
        if (!p) return false;
        if (sqlcipher_openssl_setup(p) != SQLITE_OK || !agreesWithEngine(*p)) {
            sqlcipher_free(p, int(sizeof(sqlcipher_provider)));
            return false;
        }
        engine = *p;
        p->cipher = cipher;
        p->hmac = hmac;
        p->kdf = kdf;
        sqlcipher_register_provider(p); // the engine owns it from here
        installed.store(true);
        return true;
    }();
    return done;
}

bool pageCipherInUse() {
    return installed.load();
}
