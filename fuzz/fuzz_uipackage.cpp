// The UI package loader: package.xml, component files and an atlas description, from memory.
// The input holds the files separated by NUL bytes: package.xml, A.xml, B.xml, atlas.json.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ToolkitTestEnv.h"

using namespace pebblix;
using namespace pebblix::test;

namespace {
// Made once and kept for the whole run; each input replaces only the contents of files.
RecordingRenderer* renderer;
FakeText* text;
std::shared_ptr<GRoot> root;
MemoryFiles* files;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetQuiet(true);
    renderer = new RecordingRenderer();
    renderer->record = false;
    text = new FakeText();
    text->renderer = renderer;
    files = new MemoryFiles();
    UIServices s;
    s.renderer = renderer;
    s.text = text;
    // Reads through the global pointer at each call, so it sees the files of the current input.
    s.readFile = [](std::string_view p) { return files->Read(p); };
    root = std::make_shared<GRoot>(s);
    root->SetContentScaleFactor(640, 1136);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        // Only the first three NULs separate; later ones belong to the atlas description. The
        // input "a", NUL, "b" gives package.xml "a" and A.xml "b", and the resize below leaves the
        // other two empty.
        if (data[i] == 0 && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(4);
    *files = MemoryFiles();
    files->Put("UI/F/package.xml", parts[0]);
    files->Put("UI/F/A.xml", parts[1]);
    files->Put("UI/F/B.xml", parts[2]);
    // An empty part leaves the file out, so the loader also meets a package without an atlas
    // description.
    if (!parts[3].empty()) files->Put("UI/F/atlas.json", parts[3]);
    files->PutBytes("UI/F/atlas0.png", FakePng(64, 64));
    // A refused package gives null and only the cleanup below runs.
    if (UIPackage* pkg = UIPackage::AddPackage("UI/F")) {
        for (const std::string& item : pkg->itemNames()) {
            if (auto obj = UIPackage::CreateObject("F", item)) {
                root->AddChild(obj);
                root->Update(1.0 / 60);
                root->DrawTree(*renderer);
                obj->Dispose();
            }
        }
    }
    // Tweens, packages and the ticker are global, so they are cleared here to keep one input from
    // changing the result of the next.
    GTween::KillAll();
    UIPackage::RemoveAllPackages();
    Ticker::Tick(0);
    return 0;
}
