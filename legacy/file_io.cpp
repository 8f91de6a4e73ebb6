// The portable part of the file layer: the calls that make a system call again while it is
// interrupted (the whole read over the system's single ones, the opens, creates, the lock and the
// output's write), error texts and the defaults for simple file layers.
// The system calls are in file_io_posix.cpp and file_io_win32.cpp.
#include "legacy/file_io.h"

#include <cerrno>
#include <string>
#include <utility>

namespace legacy {

namespace {

bool interrupted(const FileStatus& status) { return status.error == FileError::Interrupted; }

// Makes a call again while it comes back interrupted: `call` fills `status` and gives the result.
template <class Call>
auto madeAgain(FileStatus& status, Call call) {
  // There is no limit on the rounds: only a status other than Interrupted ends the loop, and a
  // real error goes back to the caller at once.
  for (;;) {
    // Cleared in each round, because a call that succeeds without touching `status` would
    // otherwise still show Interrupted from the round before and be repeated. `call` must write to
    // this same object, which is why the callers' lambdas capture it by reference.
    status = FileStatus{};
    auto result = call();
    if (!interrupted(status)) return result;
  }
}

// The same for a call that gives its status.
template <class Call>
FileStatus madeAgain(Call call) {
  for (;;) {
    FileStatus status = call();
    if (!interrupted(status)) return status;
  }
}

// What a file layer that only reads answers an open for writing.
FileStatus readOnlyLayer() { return FileStatus{FileError::AccessDenied, 0, "A camada de arquivos só lê"}; }

}  // namespace

// A repeat uses the same offset and buffer, so an interruption skips no bytes. The status stays
// local; callers see a failure only as a negative result.
std::int64_t ReadFile::readSome(std::uint64_t offset, char* buffer, std::size_t size) {
  FileStatus status;
  return madeAgain(status, [&] { return readOnce(offset, buffer, size, status); });
}

// Gathers short reads until `size` bytes are in or the file ends. With size 10, reads of 4 and 6
// return 10; reads of 4, 3 and 0 return 7, so a result below `size` means the end was reached. A
// size of 0 returns 0 without reading.
std::int64_t ReadFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = readSome(offset + done, buffer + done, size - done);
    // An error discards the count so far, even though the buffer may already be partly filled.
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::unique_ptr<ReadFile> FileIo::open(const std::string& path, bool writable, FileStatus& status) {
  return madeAgain(status, [&] { return openOnce(path, writable, status); });
}

// The whole creation runs again after an interruption, so createOnce may report Interrupted only
// where starting over with the full content can still work.
FileStatus FileIo::create(const std::string& path, std::string_view content) {
  return madeAgain([&] { return createOnce(path, content); });
}

FileStatus FileIo::rewrite(const std::string& path, std::string_view content) {
  return madeAgain([&] { return rewriteOnce(path, content); });
}

std::unique_ptr<DirectoryLock> FileIo::lockDirectory(const std::string& directory, FileStatus& status) {
  return madeAgain(status, [&] { return lockDirectoryOnce(directory, status); });
}

// The default succeeds without looking at the directory, so a layer that needs real exclusion has
// to override it.
std::unique_ptr<DirectoryLock> FileIo::lockDirectoryOnce(const std::string&, FileStatus& status) {
  status = FileStatus{};
  return std::make_unique<DirectoryLock>();
}

// The output's calls.

WriteFile FileIo::openForAppend(const char* path, FileStatus& status) { return openOutput(path, false, status); }

WriteFile FileIo::createForAppend(const char* path, FileStatus& status) { return openOutput(path, true, status); }

// Both opens share this path. A failed open gives an empty WriteFile and leaves the reason in
// `status`. Handle 0 counts as open; only negative values mean none. The WriteFile calls back into
// this FileIo, which must outlive it.
WriteFile FileIo::openOutput(const char* path, bool create, FileStatus& status) {
  const FileHandle handle = madeAgain(
      status, [&] { return create ? createForAppendOnce(path, status) : openForAppendOnce(path, status); });
  return handle >= 0 ? WriteFile(*this, handle) : WriteFile();
}

FileStatus FileIo::remove(const char*) { return readOnlyLayer(); }
FileStatus FileIo::lookUp(const char*, FileIdentity&) { return readOnlyLayer(); }

// AccessDenied is not Interrupted, so madeAgain stops after one round and openOutput turns the -1
// into an empty WriteFile.
FileHandle FileIo::openForAppendOnce(const char*, FileStatus& status) {
  status = readOnlyLayer();
  return -1;
}
FileHandle FileIo::createForAppendOnce(const char*, FileStatus& status) {
  status = readOnlyLayer();
  return -1;
}
std::int64_t FileIo::writeOnce(FileHandle, const char*, std::size_t, FileStatus& status) {
  status = readOnlyLayer();
  return -1;
}
std::int64_t FileIo::seekEnd(FileHandle, FileStatus& status) {
  status = readOnlyLayer();
  return -1;
}
FileStatus FileIo::truncate(FileHandle, std::int64_t) { return readOnlyLayer(); }
// Succeeds, unlike its neighbours, since the default opens never hand out a handle to close.
FileStatus FileIo::close(FileHandle) { return FileStatus{}; }
bool FileIo::isDevice(FileHandle) { return false; }
FileStatus FileIo::identify(FileHandle, FileIdentity&) { return readOnlyLayer(); }

WriteFile::~WriteFile() { close(); }

// The source is left with a null layer and handle -1, so its destructor closes nothing.
WriteFile::WriteFile(WriteFile&& other) noexcept
    : io_(std::exchange(other.io_, nullptr)), handle_(std::exchange(other.handle_, -1)) {}

WriteFile& WriteFile::operator=(WriteFile&& other) noexcept {
  // Without this check, self-assignment would close the file and lose the handle.
  if (this != &other) {
    // The file held until now is closed first, and the status of that close is dropped.
    close();
    io_ = std::exchange(other.io_, nullptr);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

// Needs an open file: after a move `io_` is null, and unlike close() this call does not check.
std::int64_t WriteFile::seekEnd(FileStatus& status) { return io_->seekEnd(handle_, status); }

FileStatus WriteFile::truncate(std::int64_t length) { return io_->truncate(handle_, length); }

FileStatus WriteFile::close() {
  if (handle_ < 0) return FileStatus{};
  // The handle becomes -1 before the layer closes it, so a second close() or the destructor does
  // nothing, even if this close fails. For the same reason a close is not made again when
  // interrupted.
  return io_->close(std::exchange(handle_, -1));
}

bool WriteFile::isDevice() { return io_->isDevice(handle_); }

FileStatus WriteFile::identify(FileIdentity& identity) { return io_->identify(handle_, identity); }

// The number is always appended, so codes without their own text stay distinguishable: an unlisted
// 9999 gives "Erro de sistema (9999)". The codes under #ifdef are not defined on every platform.
std::string describeErrno(int code) {
  const char* text = nullptr;
  switch (code) {
    case EPERM: text = "Operação não permitida"; break;
    case ENOENT: text = "Arquivo ou diretório não encontrado"; break;
    case EINTR: text = "Chamada de sistema interrompida"; break;
    case EIO: text = "Erro de entrada/saída"; break;
    case ENXIO: text = "Dispositivo ou endereço inexistente"; break;
    case EAGAIN: text = "Recurso temporariamente indisponível"; break;
    case ENOMEM: text = "Memória insuficiente"; break;
    case EACCES: text = "Permissão negada"; break;
    case EBUSY: text = "Dispositivo ou recurso ocupado"; break;
    case EEXIST: text = "Arquivo já existe"; break;
    case ENODEV: text = "Dispositivo não suportado"; break;
    case ENOTDIR: text = "Não é um diretório"; break;
    case EISDIR: text = "É um diretório"; break;
    case EINVAL: text = "Argumento inválido"; break;
    case ENFILE: text = "Arquivos abertos demais no sistema"; break;
    case EMFILE: text = "Arquivos abertos demais"; break;
#ifdef ETXTBSY
    case ETXTBSY: text = "Arquivo em uso"; break;
#endif
    case EFBIG: text = "Arquivo grande demais"; break;
    case ENOSPC: text = "Não há espaço disponível no dispositivo"; break;
    case EROFS: text = "Sistema de arquivos somente leitura"; break;
    case ENAMETOOLONG: text = "Nome de arquivo muito longo"; break;
#ifdef ELOOP
    case ELOOP: text = "Níveis demais de links simbólicos"; break;
#endif
#ifdef EOVERFLOW
    case EOVERFLOW: text = "Valor grande demais para o tipo de dado"; break;
#endif
#ifdef EDQUOT
    case EDQUOT: text = "Cota de disco excedida"; break;
#endif
    default: text = "Erro de sistema"; break;
  }
  return std::string(text) + " (" + std::to_string(code) + ")";
}

}  // namespace legacy
