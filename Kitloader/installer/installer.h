#pragma once
// Installs one machine configuration package: reads its descriptor and
// carries out the actions of its options into the machine's configuration
// folders below the product's data folder. Synchronous, no Qt.

#include <memory>
#include <string>
#include <vector>

#include "Kitloader/installer/install_progress.h"
#include "Kitwright/package/descriptor_reader.h"

namespace kitloader {

using CInstallOption = kitwright::DescriptorOption;

class CInstaller {
public:
    // Folders end with '/'; the package folder is the descriptor's folder.
    CInstaller(std::string descriptor_path, std::string base_folder);
    virtual ~CInstaller();

    // E_INVALIDARG without the file or with a model or serial number that
    // cannot name a folder; S_FALSE without option sections; E_UNEXPECTED
    // when an option cannot be read; else S_OK.
    HRESULT Load();
    // Runs every loaded option; the result is S_OK or the last failure.
    HRESULT Install(IInstallProgressHandler& handler);

    const std::string& model() const { return model_; }
    const std::string& serial_number() const { return serial_number_; }
    const std::string& machine_folder() const { return machine_folder_; }
    const std::vector<CInstallOption>& options() const { return options_; }

    HRESULT RunAction(const kitwright::InstallAction& action);

private:
    using Items = std::vector<std::string>;
    HRESULT IniApp(const Items& items);
    HRESULT Copy(const Items& items);
    HRESULT NotImplemented(const Items& items);
    HRESULT NoOperation(const Items& items);
    HRESULT CopySn(const Items& items);
    HRESULT CopyOption(const Items& items);
    HRESULT CopyTemplate(const Items& items);
    HRESULT MakeDefault(const Items& items);

    HRESULT CopyInto(const std::string& folder, const Items& items) const;
    void CopyTemplateFiles(const std::string& folder, const std::string& pattern) const;
    std::string AppIni() const;

    std::string descriptor_path_;
    std::string base_folder_;
    std::string package_folder_;
    std::string model_;
    std::string serial_number_;
    std::string model_folder_;
    std::string machine_folder_;
    std::string options_folder_;
    std::vector<CInstallOption> options_;
};

// Copies one package file: makes the destination's folders, replaces an
// existing file and leaves the copy writable. True on success.
bool copy_package_file(const std::string& source, const std::string& destination);

}  // namespace kitloader
