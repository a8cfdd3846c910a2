#pragma once
// CD and DVD devices of a Linux computer: /dev/sr* as sysfs lists them,
// commanded through the SG_IO ioctl.

#include "Kitwright/cdwriter/scsi_transport.h"

namespace cdw {

class SgIoBus : public ScsiBus {
public:
    std::vector<std::string> devices() override;
    std::unique_ptr<ScsiDevice> open(const std::string& device) override;
};

}  // namespace cdw
