#include "platform/port_result.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>

namespace platform {

std::string opening_group(const std::string& device) {
    struct stat st {};
    // No hint comes from a device that stat cannot reach, nor from root's own group.
    if (stat(device.c_str(), &st) != 0 || st.st_gid == 0) return "";
    // Both bits are needed: mode 0660 names the group, 0640 does not, since its members could not
    // write.
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return "";
    const group* g = getgrgid(st.st_gid);
    return g && g->gr_name ? g->gr_name : "";
}

std::string error_words(int error) {
    std::string why = std::strerror(error);
    if (!why.empty() && why[0] >= 'A' && why[0] <= 'Z') why[0] = char(why[0] - 'A' + 'a');
    return why;
}

std::string permission_words(const std::string& group) {
    return group.empty() ? "permission denied" : "permission denied (join the " + group + " group)";
}

std::string describe(const PortReason& reason) {
    std::string text = reason.device + ": ";
    switch (reason.fault) {
    case PortFault::none:
        return "";
    case PortFault::no_device:
        return text + "no such device";
    case PortFault::permission:
        return text + permission_words(reason.group);
    case PortFault::in_use:
        return text + "in use by another program";
    case PortFault::not_serial:
        return text + "not a serial device";
    case PortFault::own_terminal:
        return text + "your own terminal";
    case PortFault::no_dsr:
        return text + "the lead does not return DSR";
    case PortFault::other:
        break;
    }
    return text + error_words(reason.error);
}

PortReason open_failure(const std::string& device, int err) {
    // The errno is kept for every fault, as describe falls back on its text for PortFault::other.
    PortReason reason{PortFault::other, device, err, ""};
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        reason.fault = PortFault::no_device;
        break;
    case EACCES:
    case EPERM:
        reason.fault = PortFault::permission;
        reason.group = opening_group(device);
        break;
    case EBUSY:
    case EWOULDBLOCK:
        reason.fault = PortFault::in_use;
        break;
    case EISDIR:
    case ENOTTY:
        reason.fault = PortFault::not_serial;
        break;
    default:
        break;
    }
    return reason;
}

} // namespace platform
