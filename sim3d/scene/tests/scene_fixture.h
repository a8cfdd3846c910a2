// A render window's context over a scene library scene on "NullDevice", as
// the object tests have it, with views whose cameras are real scene-library
// cameras and whose window calls (cursors, scroll bar, capture) are
// recorded, and a scene file in a folder of the test's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim3d/objects/tests/objects_fixture.h"

namespace ko3d::test {

// Stands in for the window side. The counters and lists are public so that a test can read them
// directly, and both render calls share one counter.
class RecordingViews : public SceneViews {
public:
    int renders = 0;
    int cameraUpdates = 0;
    std::vector<std::string> cursors;  // "" for the arrow
    std::vector<int> scrollPositions;
    // A balance rather than a count: each capture adds 1 and each release takes 1 away, so 0 means
    // every capture was matched.
    int captures = 0;
    int beeps = 0;

    void render_all(SimWindowContext&) override { ++renders; }
    void render_view(SimWindowContext&, CameraView&) override { ++renders; }
    void update_camera(SimWindowContext&, CameraView&) override { ++cameraUpdates; }
    void show_scroll_bar(CameraView&, int position) override { scrollPositions.push_back(position); }
    // A null name is kept as an empty string, because a std::string cannot be built from a null
    // pointer.
    void set_cursor(CameraView&, const char* name) override { cursors.push_back(name ? name : ""); }
    void capture_mouse(CameraView&, bool on) override { captures += on ? 1 : -1; }
    bool create_view_camera(CameraView& view) override {
        view.camera = RwCreateCamera(640, 480);
        RwSetCameraViewport(view.camera, 0, 0, 640, 480);
        return view.camera != 0;
    }
    // Clearing the handle makes a second release of the same view do nothing.
    void release_view(CameraView& view) override {
        if (view.camera) RwDestroyCamera(view.camera);
        view.camera = 0;
    }
    void beep() override { ++beeps; }
};

class SceneFixture : public ObjectsFixture {
protected:
    void SetUp() override {
        ObjectsFixture::SetUp();
        engine().views = &views;
        engine().mode = kModeCellSimulation;
        context.hostWindow = kHostWindow;
        // The process id and the test's name together keep tests that run at the same time out of
        // each other's files.
        folder =
            std::filesystem::temp_directory_path() / ("ko3d_scene_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier run is emptied before the test
        // starts.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine().hostFolder = folder.string() + "/";
    }
    void TearDown() override {
        // The camera handles live in the views, so they are released before the list is cleared.
        for (CameraView& view : context.extraViews) views.release_view(view);
        context.extraViews.clear();
        std::filesystem::remove_all(folder);
        ObjectsFixture::TearDown();
    }

    std::string write_file(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
    static std::string read_file(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int object_count() const {
        int n = 0;
        // The callback is a plain function pointer and can capture nothing, so the count travels
        // through the data pointer. Clumps without a record are passed over.
        RwForAllClumpsInScene(
            context.scene,
            [](RwClump c, void* data) {
                if (ObjectRecord(c)) ++*static_cast<int*>(data);
                return 1;
            },
            &n);
        return n;
    }

    RecordingViews views;
    std::filesystem::path folder;
};

}  // namespace ko3d::test
