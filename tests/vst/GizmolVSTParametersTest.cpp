// The plug-in's parameters as module parameters: values kept before load, sending, automation, value texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "vst/GizmolVST.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

using GizmolVSTParametersTest = VstHostTest;

// Returns -1 when the module has no parameter with that id, so a missing parameter cannot be
// mistaken for a value of 0.
float valueOf(const GizmolVST& module, int id) {
    float value = -1.0f;
    if (Parameter* parameter = module.getParameter(id)) parameter->getFloat(value);
    return value;
}

// Before init() the module keeps each value by id as a float: int 1 becomes 1.0, the text "0.5"
// becomes 0.5, the text "loud" becomes 0.0, and id 12 is kept even though the plug-in has only 8
// parameters.
TEST_F(GizmolVSTParametersTest, ValuesSetBeforeLoadReachThePluginWhileItLoads) {
    TestPluginControl plugin("params");
    auto module = makeModule("params", "Params");
    EXPECT_TRUE(module->setParameterFloat(3, 0.25f));
    EXPECT_TRUE(module->setParameterString(5, "0.5"));
    EXPECT_TRUE(module->setParameterString(6, "loud"));
    EXPECT_TRUE(module->setParameterInt(1, 1));
    EXPECT_TRUE(module->setParameterFloat(12, 0.75f));  // beyond the plug-in's 8
    EXPECT_EQ(module->getPendingParameterValues(),
              (std::map<int, float>{{1, 1.0f}, {3, 0.25f}, {5, 0.5f}, {6, 0.0f}, {12, 0.75f}}));
    // The processing mode is the module's own and is set at once.
    EXPECT_TRUE(module->setParameterInt(-2, 1));
    // Id -2 is the processing mode. It takes effect on this notification and never enters the
    // pending map.
    module->notifyParameterChanged(-2);
    EXPECT_EQ(module->getProcessingMode(), ProcessingMode::Mute);
    EXPECT_EQ(module->getPendingParameterValues().count(-2), 0u);
    // Sets mode 0 back before loading, so the later checks run in that mode rather than in Mute.
    module->setParameterInt(-2, 0);
    module->notifyParameterChanged(-2);

    // During init() the pending values go to the plug-in in ascending id order, the order of the
    // map, and before parameter 0's label is read. Id 12 has no plug-in parameter, so it is never
    // sent.
    ASSERT_TRUE(module->init());
    const std::string calls = plugin.calls();
    EXPECT_TRUE(contains(calls, "setParameter 1 1;setParameter 3 0.25;setParameter 5 0.5;setParameter 6 0;paramLabel 0;"))
        << calls;
    EXPECT_FALSE(contains(calls, "setParameter 12")) << calls;

    // One slider 0..1 per plug-in parameter, named by the plug-in, valued from it.
    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    // The 8 plug-in parameters, ids 0 to 7, plus the processing mode.
    EXPECT_EQ(parameters.size(), 9u);  // 8 and the processing mode
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Parameter* parameter = module->getParameter(i);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getName(), "Param " + std::to_string(i));
        EXPECT_EQ(parameter->getWidget(), ParameterWidget::Slider);
    }
    // Parameter 3 shows the value sent during load. Parameter 0 was never set and reads 0.
    EXPECT_FLOAT_EQ(valueOf(*module, 3), 0.25f);
    EXPECT_FLOAT_EQ(valueOf(*module, 0), 0.0f);
    // The pending value for id 12 did not create a parameter.
    EXPECT_EQ(module->getParameter(12), nullptr);
}

// A plug-in reporting no parameters still leaves the module its processing mode, id -2.
TEST_F(GizmolVSTParametersTest, PluginWithoutParametersKeepsOnlyTheProcessingMode) {
    auto module = makeModule("uniqueid-zero", "NoParams");
    ASSERT_TRUE(module->init());
    std::vector<Parameter*> parameters;
    module->getParameters(parameters);
    ASSERT_EQ(parameters.size(), 1u);
    EXPECT_EQ(parameters[0]->getId(), -2);
}

// After load a single set goes straight to the plug-in. parameterChanged(-1) resends all 8
// parameters in index order with their current values, so index 1 keeps its 0.5.
TEST_F(GizmolVSTParametersTest, ValuesSetAfterLoadGoToAnEditorPluginAtOnceAndAllOnMinusOne) {
    TestPluginControl plugin("params");
    auto module = makeModule("params", "Params");
    ASSERT_TRUE(module->init());
    plugin.reset();
    EXPECT_TRUE(module->setParameterFloat(1, 0.5f));
    EXPECT_EQ(plugin.calls(), "setParameter 1 0.5;");
    EXPECT_FLOAT_EQ(valueOf(*module, 1), 0.5f);
    plugin.reset();
    module->parameterChanged(-1);
    EXPECT_EQ(plugin.calls(),
              "setParameter 0 0;setParameter 1 0.5;setParameter 2 0;setParameter 3 0;setParameter 4 0;"
              "setParameter 5 0;setParameter 6 0;setParameter 7 0;");
}

// Automation from the plug-in moves its own parameter and any parameter linked to it, here index 2
// to the gain's index 0, without sending the value back to the plug-in.
TEST_F(GizmolVSTParametersTest, AutomationMovesLinkedParametersWithoutEchoToThePlugin) {
    TestPluginControl plugin("params");
    TestPluginControl gainPlugin("gain");
    auto module = makeModule("params", "Params");
    auto gain = makeModule("gain", "Gain");
    ASSERT_TRUE(module->init());
    ASSERT_TRUE(gain->init());
    module->addLink(2, gain->getParameter(0));
    plugin.reset();
    gainPlugin.reset();

    // From the GUI thread (the plug-in's editor): at once.
    EXPECT_EQ(plugin.askHost(audioMasterAutomate, 2, 0, nullptr, 0.75f), 0);
    EXPECT_FLOAT_EQ(valueOf(*module, 2), 0.75f);
    EXPECT_FLOAT_EQ(valueOf(*gain, 0), 0.75f);
    EXPECT_EQ(plugin.calls(), "");  // no echo

    // From a thread of the plug-in: at the next GUI idle.
    std::thread([&] { plugin.askHost(audioMasterAutomate, 2, 0, nullptr, 0.25f); }).join();
    // From the plug-in's own thread the value is only queued: it still reads 0.75 until the idle
    // below.
    EXPECT_FLOAT_EQ(valueOf(*module, 2), 0.75f);
    GuiIdleGenerator::instance().idle();
    EXPECT_FLOAT_EQ(valueOf(*module, 2), 0.25f);
    EXPECT_FLOAT_EQ(valueOf(*gain, 0), 0.25f);
    EXPECT_EQ(plugin.calls(), "");

    // Indices the plug-in does not have change nothing, the processing mode included.
    plugin.askHost(audioMasterAutomate, -2, 0, nullptr, 2.0f);
    // Index -2 is the module's processing mode, not a plug-in parameter, and index 8 is past the
    // plug-in's 8, so neither call changes anything.
    plugin.askHost(audioMasterAutomate, 8, 0, nullptr, 0.5f);
    EXPECT_EQ(module->getProcessingMode(), ProcessingMode::Process);
    EXPECT_EQ(module->getParameter(8), nullptr);

    // A later change from the host side reaches the plug-in again.
    module->setParameterFloat(2, 0.5f);
    EXPECT_EQ(plugin.calls(), "setParameter 2 0.5;");
    // The link is removed before the modules are destroyed at the end of the test.
    module->removeLink(2, gain->getParameter(0));
}

// The value text is the plug-in's display text followed by its label in parentheses. Parameter 3
// at 0.0 shows "-6.0 (dB)" and at 0.25 shows "-3.5 (dB)". The processing mode has neither, so it
// shows " ()".
TEST_F(GizmolVSTParametersTest, ValueTextIsDisplayAndLabel) {
    TestPluginControl plugin("params");
    auto module = makeModule("params", "Params");
    module->setParameterFloat(3, 0.0f);
    ASSERT_TRUE(module->init());
    EXPECT_EQ(module->getValueText(*module->getParameter(3)), "-6.0 (dB)");
    module->setParameterFloat(3, 0.25f);
    EXPECT_EQ(module->getValueText(*module->getParameter(3)), "-3.5 (dB)");
    EXPECT_EQ(module->getValueText(*module->getParameter(-2)), " ()");
}

// When the plug-in fails while reporting a parameter's texts, init() still succeeds. The failure
// is logged and shown as a status text, and parameter 0 is still built.
TEST_F(GizmolVSTParametersTest, PluginFailingOnParameterTextsIsReportedAndTheParameterStillBuilt) {
    TestPluginControl plugin("crash-throw");
    plugin.crashIn("paramText");
    auto module = makeModule("crash-throw", "Crasher");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(module->init());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contains(log, "VST: Crasher doesnt like us reading its parameter 0\n")) << log;
    ASSERT_NE(module->getParameter(0), nullptr);
    EXPECT_EQ(statusTexts, std::vector<std::string>{"VST: Crasher doesnt like us reading its parameter 0"});
}

}  // namespace
}  // namespace sarnox::test
