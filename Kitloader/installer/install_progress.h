#pragma once
// What the installer reports while it works; the import dialog shows it.

#include <string>

#include "platform/com/hresult.h"

namespace kitloader {

using platform::com::HRESULT;

class IInstallProgressHandler {
public:
    virtual ~IInstallProgressHandler() = default;
    virtual void OnStatus(const std::string& text) = 0;
    virtual void OnOption(const std::string& name) = 0;
    virtual void OnComplete(HRESULT result) = 0;
};

}  // namespace kitloader
