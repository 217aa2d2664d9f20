// Fixture modules, a factory and a test environment for the layout reader and writer tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/GizmolEditorFactory.h"
#include "engine/GizmolGUI.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonyAdapterXml.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSource.h"
#include "factory/Factory.h"
#include "factory/FactoryTestModules.h"
#include "factory/XmlPlatform.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AppConfig.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox::test {

/// Base of the fixture modules: channel counts and type id given, nothing processed.
class LayoutModule : public Gizmol {
public:
    LayoutModule(const std::string& typeId, const std::string& prefix, const ChannelCounts& counts) {
        setType(typeId);
        namePrefix_ = prefix;
        channelCounts_ = counts;
    }
    bool init() override {
        ++initCalls;
        return allocateChannels();
    }
    void customDataRestored() override {
        std::string value;
        restoredState = getCustomData("state", value) ? value : std::string("<none>");
        ++restoreCalls;
    }
    void addedToLayout() override { ++addedCalls; }

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    int initCalls = 0;
    int restoreCalls = 0;
    int addedCalls = 0;
    std::string restoredState;  // the custom data "state" when customDataRestored ran

protected:
    Parameter* addReal(int id, const std::string& name, float value, float min, float max, bool linkable = true) {
        return addParameter(std::make_unique<Parameter>(this, id, name, value, ParameterWidget::Slider, linkable, "Hz",
                                                        std::uint16_t{2}, min, max, 0.01f, ParameterCurve::Linear));
    }
    Parameter* addText(int id, const std::string& name, const std::string& value) {
        return addParameter(std::make_unique<Parameter>(this, id, name, value, ParameterWidget::TextBox, false,
                                                        std::string(), ParameterCurve::Linear));
    }
    Parameter* addBool(int id, const std::string& name, bool value) {
        return addParameter(
            std::make_unique<Parameter>(this, id, name, value, ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    }
};

inline ChannelCounts counts(std::uint32_t sampleIn, std::uint32_t sampleOut, std::uint32_t midiIn = 0,
                            std::uint32_t midiOut = 0) {
    ChannelCounts made;
    made.sampleIn = sampleIn;
    made.sampleOut = sampleOut;
    made.midiIn = midiIn;
    made.midiOut = midiOut;
    return made;
}

/// A source: one sample output, a real, a text, a boolean and an unsaved parameter.
class LayoutTone : public LayoutModule {
public:
    LayoutTone() : LayoutModule("test.Tone", "Tone", counts(0, 1)) {
        addReal(0, "Frequency", 440.0f, 20.0f, 20000.0f);
        addText(1, "Label", "tone");
        addBool(2, "Enabled", true);
        addReal(3, "Meter", 0.0f, 0.0f, 1.0f)->setSaveable(false);
    }
};

/// A filter: one sample and one MIDI input, one sample output, two real parameters.
class LayoutFilter : public LayoutModule {
public:
    LayoutFilter() : LayoutModule("test.Filter", "Filter", counts(1, 1, 1, 0)) {
        addReal(0, "Cutoff", 1000.0f, 20.0f, 20000.0f);
        addReal(1, "Resonance", 0.5f, 0.0f, 1.0f);
    }
};

/// A module without an editor.
class LayoutSilent : public LayoutModule {
public:
    LayoutSilent() : LayoutModule("test.Silent", "Silent", counts(1, 0)) { guiKind_ = GuiKind::None; }
};

/// A module that can follow a tempo source.
class LayoutFollower : public LayoutModule {
public:
    LayoutFollower() : LayoutModule("test.Follower", "Follower", counts(0, 1)) {
        capabilities_ |= GizmolCapability::FollowsTempo;
    }
};

/// A tempo source.
class LayoutTempo : public LayoutModule, public SyncSource {
public:
    LayoutTempo() : LayoutModule("test.Tempo", "Tempo", counts(0, 0)) {
        capabilities_ |= GizmolCapability::TempoSource;
    }
    const std::string& getOwnerId() const override { return getId(); }
    const std::string& getName() const override { return Gizmol::getName(); }
    void setName(const std::string& name) override { Gizmol::setName(name); }
};

/// An editor window that is only a rectangle and a shown flag.
class LayoutEditor : public GizmolGUI {
public:
    LayoutEditor(const Geometry& rect, bool shown) {
        rect_ = rect;
        shown_ = shown;
    }
    int getWidth() override { return static_cast<int>(rect_.w); }
    int getHeight() override { return static_cast<int>(rect_.h); }
    int getX() override { return static_cast<int>(rect_.x); }
    int getY() override { return static_cast<int>(rect_.y); }
    void show(bool show) override { shown_ = show; }
};

/// Gives every module a LayoutEditor on its editor rectangle, as the GUI's factory would.
class LayoutEditorFactory : public GizmolEditorFactory {
public:
    LayoutEditorFactory() { GizmolEditorFactory::install(this); }
    ~LayoutEditorFactory() override { GizmolEditorFactory::install(nullptr); }
    std::unique_ptr<GizmolGUI> createEditor(Gizmol& module) override {
        ++made;
        return std::make_unique<LayoutEditor>(module.getGuiRect(), false);
    }
    int made = 0;
};

/// A polyphony adapter that only holds voice 0 and its settings (the real one
/// clones voices and plays notes).
class LayoutPolyAdapter : public LayoutModule, public PolyphonyAdapterXml {
public:
    LayoutPolyAdapter(std::unique_ptr<Gizmol> voiceZero, std::uint32_t voices)
        : LayoutModule("test.PolyAdapter", "Polyphonic Adapter", counts(0, 0)),
          voice_(std::move(voiceZero)),
          voices_(voices) {}
    ~LayoutPolyAdapter() override {
        if (voice_) voice_->setParentGroup(nullptr);
    }
    std::uint32_t getVoiceCount() const override { return voices_; }
    Gizmol* getVoiceZero() const override { return voice_.get(); }
    Settings getPolyphonySettings() const override { return settings_; }
    void setPolyphonySettings(const Settings& settings) override { settings_ = settings; }
    void setParentGroup(GizmolGroup* group) override {
        LayoutModule::setParentGroup(group);
        if (voice_) voice_->setParentGroup(group);
    }

    /// Installs a maker of these adapters for its lifetime, then puts the one before back.
    struct MakerScope {
        MakerScope() : previous(PolyphonyAdapterXml::maker()) {
            PolyphonyAdapterXml::installMaker([](std::unique_ptr<Gizmol>& voice, std::uint32_t polyphony) {
                return std::unique_ptr<Gizmol>(std::make_unique<LayoutPolyAdapter>(std::move(voice), polyphony));
            });
        }
        ~MakerScope() { PolyphonyAdapterXml::installMaker(previous); }
        PolyphonyAdapterXml::Maker previous;
    };

private:
    std::unique_ptr<Gizmol> voice_;
    std::uint32_t voices_;
    Settings settings_;
};

/// Everything a layout test needs: the XML platform, DSP settings, a
/// configuration whose base directory (a temporary folder) holds the program's
/// layout DTD, a program
/// factory with the fixture modules added, an empty parameter and media pool,
/// predictable unique ids and a recording notifier.
class LayoutEnvironment {
public:
    LayoutEnvironment() {
        StaticDSP::reinitializeForTests(44100, 64, 512, 2);
        // A base directory of its own (the groups library writes its caches
        // there) holding the program's layout DTD.
        std::filesystem::create_directories(base_.path() / "layouts");
        std::filesystem::create_directories(base_.path() / "groups");
        std::filesystem::copy_file(std::string(GIZMOL_DATA_DIR) + "/layouts/Gizmol.dtd",
                                   base_.path() / "layouts" / "Gizmol.dtd");
        AppConfig::useFolderForTests(config_.path().string());
        AppConfig::instance().writeString("/base_dir", base_.path().string());
        Factory::release();
        auto scripted = std::make_unique<ScriptedFactory>("layout");
        scripted->records = {CatalogRecord("test.Tone", "Tone", "Test\tTone"),
                             CatalogRecord("test.Filter", "Filter", "Test\tFilter"),
                             CatalogRecord("test.Silent", "Silent", "Test\tSilent"),
                             CatalogRecord("test.Follower", "Follower", "Test\tFollower"),
                             CatalogRecord("test.Tempo", "Tempo", "Test\tTempo"),
                             CatalogRecord("test.Refused", "Refused", "Test\tRefused"),
                             CatalogRecord("test.Probe", "Probe", "Test\tProbe")};
        scripted->refuses = {"test.Refused"};
        scripted->makeModule = [](const std::string& typeId) -> std::unique_ptr<Gizmol> {
            if (typeId == "test.Tone") return std::make_unique<LayoutTone>();
            if (typeId == "test.Filter") return std::make_unique<LayoutFilter>();
            if (typeId == "test.Silent") return std::make_unique<LayoutSilent>();
            if (typeId == "test.Follower") return std::make_unique<LayoutFollower>();
            if (typeId == "test.Tempo") return std::make_unique<LayoutTempo>();
            if (typeId == "test.Probe") return std::make_unique<TypedProbe>("test.Probe", "Probe");
            return nullptr;
        };
        factory = scripted.get();
        Factory::instance().registerFactory(std::move(scripted));
        notifier.messages.clear();  // what the start-up factories said about their folders
        ParameterPool::instance().clear();
        MediaPool::instance().unloadAll();
        setUniqueIdCounter(1000);
    }
    ~LayoutEnvironment() {
        MediaPool::instance().unloadAll();
        ParameterPool::instance().clear();
        Factory::release();
        AppConfig::useFolderForTests(std::string());
    }

    /// The groups library's folder in the base directory.
    std::string groupsFolder() const { return (base_.path() / "groups").string(); }

    XmlPlatformScope xml;
    RecordingNotifier notifier;
    LayoutEditorFactory editors;
    ScriptedFactory* factory = nullptr;

private:
    TempDir config_;
    TempDir base_;
};

}  // namespace sarnox::test
