#include "legacy/file_io.h"
#include "legacy/values.h"

#include <cerrno>
#include <string>

namespace legacy {

// ---------------------------------------------------------------------------------------------
// Portable part: error texts and the case-insensitive path look-up.
// ---------------------------------------------------------------------------------------------

namespace {

bool isSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The entry of `directory` that matches `name` ignoring ASCII case. Of several (possible on a
// case-sensitive file system), the smallest in byte order, so that every run picks the same one.
bool findIgnoringCase(FileIo& io, const std::string& directory, std::string_view name, std::string& found) {
  std::vector<std::string> names;
  if (!io.list(directory.empty() ? std::string(".") : directory, names)) return false;
  bool any = false;
  for (const std::string& n : names) {
    if (equalsIgnoringAsciiCase(n, name) && (!any || n < found)) {
      found = n;
      any = true;
    }
  }
  return any;
}

}  // namespace

std::string resolvePath(FileIo& io, const std::string& root, std::string_view relative) {
  std::string result = root;
  std::size_t pos = 0;
  while (pos < relative.size()) {
    std::size_t end = pos;
    while (end < relative.size() && !isSeparator(relative[end])) ++end;
    const std::string_view component = relative.substr(pos, end - pos);
    if (!component.empty() && component != "." && component != "..") {
      const std::string directory = result;
      std::string candidate = directory;
      candidate += component;
      std::string match;
      if (io.exists(candidate)) {
        result = std::move(candidate);
      } else if (findIgnoringCase(io, directory, component, match)) {
        result = directory + match;
      } else {
        // Nothing matches: the rest of the path stays as formed.
        result.append(relative.substr(pos));
        return result;
      }
    } else {
      result += component;
    }
    if (end < relative.size()) result += relative[end];  // the separator as written
    pos = end + 1;
  }
  return result;
}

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

// ---------------------------------------------------------------------------------------------
// POSIX file layer: open/pread/fstat in place of the platform's file access.
// ---------------------------------------------------------------------------------------------
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace legacy {

namespace {

FileError classify(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return FileError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return FileError::AccessDenied;
    case EISDIR:
      return FileError::NotAFile;
    default:
      // ENAMETOOLONG among them: a path too long fails, it is never cut.
      return FileError::Other;
  }
}

FileStatus failure(FileError error, int code) { return FileStatus{error, code, describeErrno(code)}; }
FileStatus failure(int code) { return failure(classify(code), code); }

class PosixReadFile : public ReadFile {
 public:
  explicit PosixReadFile(int fd) : fd_(fd) {}
  ~PosixReadFile() override { ::close(fd_); }

  std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd_, buffer + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
  }

  std::int64_t size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
  }

 private:
  int fd_;
};

class PosixFileIo : public FileIo {
 public:
  std::unique_ptr<ReadFile> open(const std::string& path, bool writable, FileStatus& status) override {
    // O_NONBLOCK keeps a FIFO from hanging the open; it does nothing to a regular file.
    const int flags = (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd;
    do {
      fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      status = failure(errno);
      return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
      status = failure(errno);
      ::close(fd);
      return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
      status = failure(FileError::NotAFile, S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
      ::close(fd);
      return nullptr;
    }
    status = FileStatus{};
    return std::make_unique<PosixReadFile>(fd);
  }

  FileStatus create(const std::string& path, std::string_view content) override {
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure(errno);
    int code = 0;
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        code = n < 0 ? errno : EIO;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code != 0) {
      // A half-written table would be read as a broken one at the next open: leave none behind.
      ::unlink(path.c_str());
      return failure(code);
    }
    return FileStatus{};
  }

  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  bool isDirectory(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool list(const std::string& directory, std::vector<std::string>& names) override {
    names.clear();
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
    return true;
  }
};

}  // namespace

FileIo& systemFileIo() {
  static PosixFileIo io;
  return io;
}

}  // namespace legacy

#endif  // !_WIN32
