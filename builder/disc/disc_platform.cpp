/*
 * Transfers ownership of file handles and feeds a stream from a file block by block. A moved-from
 * file keeps the invalid handle, so the handle has one owner.
 */
#include "builder/disc/disc_platform.hpp"

namespace dm::builder {

SharedReadFile::SharedReadFile(SharedReadFile&& other) noexcept : handle_(other.handle_) {
    other.handle_ = invalid;
}

SharedReadFile& SharedReadFile::operator=(SharedReadFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = other.handle_;
        other.handle_ = invalid;
    }
    return *this;
}

SharedReadFile::~SharedReadFile() { close(); }

SharedReadBuf::int_type SharedReadBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::size_t got = file_.readAt(next_, buffer_, sizeof buffer_);
    // A read error also gives 0 bytes and looks like the end.
    if (got == 0) return traits_type::eof();
    next_ += got;
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

} // namespace dm::builder
