// The portable part of the file layer: the whole read over the system's single ones, error texts
// and the default lock for simple file layers.
// The system calls are in file_io_posix.cpp and file_io_win32.cpp.
#include "legacy/file_io.h"

#include <cerrno>
#include <string>

namespace legacy {

std::int64_t ReadFile::readSome(std::uint64_t offset, char* buffer, std::size_t size) {
  for (;;) {
    FileStatus status;
    const std::int64_t n = readOnce(offset, buffer, size, status);
    if (n >= 0 || status.error != FileError::Interrupted) return n;
  }
}

std::int64_t ReadFile::readAt(std::uint64_t offset, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t n = readSome(offset + done, buffer + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

std::unique_ptr<DirectoryLock> FileIo::lockDirectory(const std::string&, FileStatus& status) {
  status = FileStatus{};
  return std::make_unique<DirectoryLock>();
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
