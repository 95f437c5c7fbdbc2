import QtQuick
import QtQuick.Controls
import QtTest
import Kelmor

// The pinyin diagnostic window, driven by its buttons.
TestCase {
    id: testCase
    name: "PinyinPage"
    when: windowShown

    property var page: null

    Component {
        id: pageComponent
        PinyinTest {}
    }

    function find(name) {
        const item = findChild(page.contentItem, name);
        verify(item !== null, name);
        return item;
    }

    function click(name) {
        const button = find(name);
        mouseClick(button);
    }

    function lastLogLine() {
        const lines = find("logArea").text.split("\n").filter((l) => l !== "");
        return lines.length ? lines[lines.length - 1] : "";
    }

    function setInput(text) {
        const field = find("inputField");
        field.forceActiveFocus();
        field.selectAll();
        if (text === "")
            keyClick(Qt.Key_Backspace);
        else
            field.text = text;
        compare(page.inputText, text);
    }

    function initTestCase() {
        failOnWarning(/.*/);
        page = pageComponent.createObject(testCase);
        verify(page);
        tryVerify(() => page.active || page.visible, 5000);
    }

    function cleanupTestCase() {
        page.destroy();
    }

    function init() {
        failOnWarning(/.*/);
    }

    function test_1_window() {
        compare(page.width, 520);
        compare(page.height, 720);
        compare(page.title, "Pinyin Test");
        verify(page.visible);
        compare(page.inputText, "五常大米");
        compare(find("inputField").text, "五常大米");
        compare(find("patternLabel").text, "规则: 未构建");
        compare(find("pinyinLabel").text, "拼音: -");
        compare(find("matchLabel").text, "匹配: -");
        compare(find("logArea").text, "");
    }

    function test_2_convertAndMatch() {
        click("convertButton");
        compare(page.pinyinResult, "wǔ cháng dà mǐ");
        compare(find("pinyinLabel").text, "拼音: wǔ cháng dà mǐ");
        verify(/^\[\d\d:\d\d:\d\d\] 转拼音: wǔ cháng dà mǐ$/.test(lastLogLine()), lastLogLine());

        click("matchButton");
        compare(find("matchLabel").text, "匹配: 匹配");
        verify(/^\[\d\d:\d\d:\d\d\] 匹配 wcdm: 匹配$/.test(lastLogLine()), lastLogLine());
        const log = find("logArea");
        compare(log.cursorPosition, log.length);
    }

    function test_3_emptyInput() {
        setInput("");
        click("convertButton");
        compare(find("pinyinLabel").text, "拼音: -");
        verify(/^\[\d\d:\d\d:\d\d\] 转拼音: $/.test(find("logArea").text.split("\n").slice(-2)[0]));
        click("matchButton");
        compare(find("matchLabel").text, "匹配: 不匹配");
    }

    function test_4_buildOnTheTimer() {
        setInput("银行");
        click("convertButton");
        compare(page.pinyinResult, "yín xíng");

        click("buildButton");
        verify(/^\[\d\d:\d\d:\d\d\] 开始构建拼音规则$/.test(lastLogLine()), lastLogLine());
        compare(find("patternLabel").text, "规则: 未构建");
        const timer = Pinyin.children[0].patternTimer;
        verify(timer !== null);
        compare(timer.interval, 100);

        // The window answers between slices.
        wait(150);
        click("matchButton");
        compare(find("matchLabel").text, "匹配: 不匹配");
        click("buildButton");
        compare(Pinyin.children[0].patternTimer, timer);
        compare(find("logArea").text.split("\n").filter((l) => l.indexOf("开始构建拼音规则") >= 0).length, 2);

        tryCompare(find("patternLabel"), "text", "规则: 已构建", 30000);
        click("convertButton");
        compare(find("pinyinLabel").text, "拼音: yín háng");
    }

    function test_5_pressedAfterTheBuild() {
        click("buildButton");
        verify(/开始构建拼音规则$/.test(lastLogLine()));
        tryCompare(Pinyin.children[0], "patternTimer", null, 2000);
        compare(find("patternLabel").text, "规则: 已构建");
    }

    function test_6_clearLog() {
        verify(find("logArea").text !== "");
        click("clearLogButton");
        compare(find("logArea").text, "");
    }
}
