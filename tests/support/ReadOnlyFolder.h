#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orvanel::test {

// While it lives, no new file can be made in the folder, though its files can still be
// written; this binds root too: the capabilities that override file permissions are out of
// this thread's effective set meanwhile.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder)
        : folder_(QFile::encodeName(folder))
    {
        ::chmod(folder_.constData(), 0555);
        ::syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = { saved_[0], saved_[1] };
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER })
            reduced[capability / 32].effective &= ~(std::uint32_t { 1 } << (capability % 32));
        ::syscall(SYS_capset, &header_, reduced);
    }
    ~ReadOnlyFolder()
    {
        ::syscall(SYS_capset, &header_, saved_);
        ::chmod(folder_.constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QByteArray folder_;
    __user_cap_header_struct header_ { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved_[2] {};
};

} // namespace orvanel::test
