#pragma once
// CKo3DSimCtrl: the 3D control. Its methods make its own render window
// current first, then run on that window's context; without one they
// answer 0.

#include <QPointer>
#include <string>

#include "platform/com/dispatch_table.h"
#include "sim3d/control/ko3dsim_interfaces.h"

namespace ko3d {

class ControlWindow;

class CKo3DSimCtrl : public platform::com::DispatchObject<IKo3DSim, IKo3DSimEmbedding> {
public:
    CKo3DSimCtrl();
    ~CKo3DSimCtrl() override;

    std::int16_t Load3DFile(const std::string& file) override;
    std::int16_t GetObjectData(std::int16_t intId, void* record) override;
    std::int16_t GetNewIntID() override;
    Variant Open3D(std::int16_t mode, const std::string& file, std::int16_t reserved) override;
    void SetRedrawDelay(std::int16_t delay) override;
    std::int16_t InitSerialPort() override;
    std::int16_t ExitSerialPort() override;
    std::int16_t Set3DMode(std::int16_t mode, const std::string& file) override;
    std::int16_t IsDemoRun() override;
    std::int16_t GetResourcePath(void* buffer) override;
    std::int16_t ShowBuilding(std::int16_t id, std::int16_t tag, std::int16_t show) override;
    std::int16_t SendMsg(const std::string& text, std::int16_t reserved) override;
    std::int16_t CreateAtLocation(const Variant& record, float x, float y, float z, std::int16_t render) override;
    std::int16_t CreateOnNextClick(const Variant& record) override;
    std::int16_t SetObjectName(std::int16_t intId, const std::string& name) override;
    std::string GetNewName(const std::string& base) override;
    std::int16_t SetExternalID(std::int16_t intId, std::int16_t extId) override;
    std::int16_t SetObjectColor(std::int16_t intId, std::int32_t color) override;
    std::int16_t get_BorderStyle() override { return borderStyle_; }
    void put_BorderStyle(std::int16_t style) override { borderStyle_ = style; }
    void AboutBox() override;

    void put_Logo3D(const std::string& sceneFile) override { logo3D_ = sceneFile; }
    std::string get_Logo3D() override { return logo3D_; }
    void InPlaceActivate(QWidget* parent) override;
    QWidget* ControlWindow() override;
    QWidget* RenderWindow() override;
    void SetDevices(const std::vector<std::string>& devices) override;
    void SetMessageBoxHandler(SimBoxHandler handler) override;

    // The scene file the control shows; empty: the logo bitmap is drawn.
    const std::string& sceneFileName() const { return sceneFile_; }

private:
    // Makes the control's render window current; its context or null.
    SimWindowContext* current();
    bool store_scene_file(const std::string& file);

    QPointer<QWidget> controlWindow_;
    QPointer<QWidget> renderWindow_;
    std::string sceneFile_;
    std::string logo3D_;
    std::int16_t borderStyle_ = 0;
};

}  // namespace ko3d
