// Raw deflate of one long stream on a few threads: the stream is cut into blocks, each deflated
// on its own (at the level and with the window, memory level and strategy the archive's members
// get from libzip), primed with the 32 KiB of the stream before it as a dictionary and ended by
// a sync flush, the last by the end of the stream, so that the blocks joined in order are one
// deflate stream of the whole. The CRC-32 of the bytes is taken per block and joined.
//
// Thread safety: one thread feeds and takes the blocks; the object's own threads only deflate.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace run {

// The deflate level of the archive's members, whether libzip deflates them or this class does:
// the fastest.
inline constexpr int nivelDoDeflate = 1;

class DeflateEmBlocos {
  public:
    // Starts `threads` threads that deflate the blocks. REQUIRES: threads >= 1. Throws
    // std::system_error when a thread cannot be started.
    explicit DeflateEmBlocos(unsigned threads);
    // Waits for the blocks being deflated and ends the threads.
    ~DeflateEmBlocos();
    DeflateEmBlocos(const DeflateEmBlocos&) = delete;
    DeflateEmBlocos& operator=(const DeflateEmBlocos&) = delete;

    // A new stream: the blocks queued and not taken are dropped, and the next block starts the
    // stream without a dictionary.
    void reinicia();
    // True while fewer than two blocks per thread are queued and not taken, so that the blocks
    // in memory stay few whatever the stream's length.
    bool cabeMais() const { return fila_.size() < 2 * threads_.size(); }
    // Queues the stream's next bytes as one block; `ultimo` ends the stream with it.
    void acrescenta(std::string bytes, bool ultimo);
    // Waits for the oldest block queued and not taken; its deflated bytes, or nothing when
    // deflate refused it. REQUIRES: a block is queued and not taken.
    const std::string* proximo();
    // The oldest block taken: its bytes join the CRC-32 and the size of the stream.
    // REQUIRES: `proximo` gave its bytes.
    void descartaProximo();
    bool vazia() const { return fila_.empty(); }

    // The CRC-32 and the number of the bytes of the blocks taken since the stream began.
    std::uint32_t crc() const { return crc_; }
    std::uint64_t tamanho() const { return tamanho_; }

  private:
    struct Bloco;
    void trabalha();
    void para();

    std::vector<std::thread> threads_;
    std::deque<std::unique_ptr<Bloco>> fila_;  // in the stream's order; the feeding thread's
    std::string historico_;                    // the stream's last 32 KiB queued
    std::uint32_t crc_ = 0;
    std::uint64_t tamanho_ = 0;

    std::mutex mutex_;  // guards what follows and every queued block's result
    std::condition_variable haTrabalho_;
    std::condition_variable haPronto_;
    std::deque<Bloco*> aFazer_;  // queued blocks no thread took yet, oldest first
    unsigned emCurso_ = 0;       // blocks being deflated
    bool parar_ = false;
};

}  // namespace run
