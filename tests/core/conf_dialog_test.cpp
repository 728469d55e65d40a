// The contest configuration dialogs driven by keys: the template lists
// (edit, new or copy, delete), the band set-up rules, the station dialog,
// the running contest's menus and the first-run easy setup.
#include "tests/core/conf_fixture.h"

#include <filesystem>

namespace {

// The call must end by throwing HeadlessScriptEnd, which in these tests happens when the queued
// keys run out while a dialog still waits for input; the screen drawn up to then is left for
// screen_has to check.
#define RUN_OPEN(expr) EXPECT_THROW((void)(expr), HeadlessScriptEnd)

// Adds helpers to ConfTest that build templates, type text and restart the key script, for tests
// driven through go_conf_main, go_edit_conf and the other dialog entry points.
struct ConfDialogs : ConfTest {
    // The running contest's directory in the backslash form passed to go_edit_conf and
    // conf_testlog_edit; contest_dir creates the same directory with forward slashes, and cfg
    // reads from it.
    static constexpr const char *kDir = "SM5ABC.LOG\\20240504.LOG\\";
    // A contest template of the given name with the default bands.
    static void contest_template(const char *name, const char *title)
    {
        // Records are cleared first, so the saved template holds only this title, band 1 in the
        // log and in the contest, and mode 5, with nothing left from an earlier call.
        config_records_reset();
        copy_text(contest.contest_name, title);
        contest.band[1].used_in_log = 1;
        contest.band[1].in_contest = 1;
        contest.mode_used[5] = 1;
        // A first argument of 0 writes the template and 1 reads it back, as the read-back checks
        // below use it; 1 is returned on success.
        ASSERT_EQ(1, conf_template_rw(0, CONF_CONTEST, name));
    }
    // Enter confirms the typed text in the open input field.
    static void type_line(const char *text)
    {
        headless_type(text);
        headless_key(KEY_ENTER);
    }
    static void contest_dir()
    {
        // TempWorkDir::put creates the parent directories of the file it writes, so this
        // placeholder is enough to make the contest directory exist.
        TempWorkDir::put("SM5ABC.LOG/20240504.LOG/.keep", "");
    }
    // A fresh screen and key script in the middle of a test.
    static void restart_keys()
    {
        // The message window is switched off before the edit, menu, window and key state are
        // reset, and back on after a new script starts, so a second dialog run can follow one that
        // RUN_OPEN left open.
        setup_win_msg(0);
        edit_reset();
        menu_reset();
        win_reset();
        key_reset();
        headless_start();
        setup_win_msg(1);
    }
    // The running contest's DORVEN.CFG in the contest directory, as raw bytes.
    static std::string cfg() { return TempWorkDir::get("SM5ABC.LOG/20240504.LOG/DORVEN.CFG"); }
};

} // namespace

// ------------------------------------------------------------ template lists

TEST_F(ConfDialogs, DeleteAsksFirst)
{
    // Two templates, so that deleting the highlighted first one (AAA) can be told apart from
    // deleting the other.
    contest_template("AAA", "First");
    contest_template("BBB", "Second");
    // Del on the highlighted first template, answered No: nothing happens.
    headless_keys({ch('c'), {KEY_DEL}, ch('n'), {KEY_ESC}});
    // go_conf_main returns 1 after the contest list ('c'); in these tests the station list gives 2
    // and the address list 3.
    EXPECT_EQ(1, go_conf_main(1, 0));
    // No keys left proves that every queued key, Esc included, was taken by the dialog.
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_TRUE(std::filesystem::exists("CONFIG/AAA.CNF"));
    EXPECT_FALSE(screen_has("Delete of"));
    // Answered Yes: deleted and reported.
    headless_keys({ch('c'), {KEY_DEL}, ch('y'), {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_FALSE(std::filesystem::exists("CONFIG/AAA.CNF"));
    EXPECT_TRUE(std::filesystem::exists("CONFIG/BBB.CNF"));
    EXPECT_TRUE(screen_has("Delete of AAA.CNF OK !"));
}

TEST_F(ConfDialogs, DeleteQuestionIsShown)
{
    contest_template("AAA", "First");
    headless_keys({ch('c'), {KEY_DEL}});
    // No answer key is queued, so the question stays open on the screen and nothing is deleted
    // yet.
    RUN_OPEN(go_conf_main(1, 0));
    EXPECT_TRUE(screen_has(" Delete AAA.CNF ? ")) << headless_screen();
    EXPECT_TRUE(std::filesystem::exists("CONFIG/AAA.CNF"));
}

TEST_F(ConfDialogs, EnterEditsAndSaves)
{
    contest_template("T", "Old name");
    // Enter edits the highlighted T; the two 'n' keys reach the contest name field, and the three
    // Esc keys close the field's dialogs and then the list.
    headless_keys({ch('c'), {KEY_ENTER}, ch('n'), ch('n')});
    type_line("New name");
    headless_keys({{KEY_ESC}, {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_TRUE(screen_has("Saved edited file T.CNF."));
    // Records are cleared before reading, so the name checked comes from T.CNF and not from the
    // globals the edit left behind.
    config_records_reset();
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "T"));
    EXPECT_STREQ("New name", contest.contest_name);
}

TEST_F(ConfDialogs, EditWhoseWriteFailsSaysSo)
{
    contest_template("T", "Old name");
    // contest_template also wrote T.PMB; a directory of that name that holds an entry takes its
    // place.
    std::filesystem::remove("CONFIG/T.PMB");
    std::filesystem::create_directories("CONFIG/T.PMB/x");  // the band file cannot be written
    // Edited and left: the list shows again under the message.
    headless_keys({ch('c'), {KEY_ENTER}, {KEY_ESC}});
    // A single Esc leaves the edit but not the list, so the call is left open with the message on
    // screen.
    RUN_OPEN(go_conf_main(1, 0));
    EXPECT_TRUE(screen_has(" Contest ")) << headless_screen();
    EXPECT_FALSE(screen_has("Saved edited file"));
    EXPECT_TRUE(screen_has("Can't save T.CNF !"));
}

TEST_F(ConfDialogs, InsCopiesTheHighlightedTemplate)
{
    contest_template("T", "Copied rules");
    // Ins copies the highlighted template under the name typed next.
    headless_keys({ch('c'), {KEY_INS}});
    type_line("NEW");
    headless_keys({{KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_TRUE(screen_has("Created new file NEW.CNF."));
    config_records_reset();
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "NEW"));
    EXPECT_STREQ("Copied rules", contest.contest_name);
    // Band settings of the source come along in the copy.
    EXPECT_EQ(1, contest.band[1].used_in_log);
    // The copy's modes and propagations start again from the first three.
    for (int i = 0; i < CONF_MODES; ++i)
        EXPECT_EQ(i < 3 ? 1 : 0, contest.mode_used[i]) << i;
    for (int i = 0; i < CONF_PROPS; ++i)
        EXPECT_EQ(i < 3 ? 1 : 0, contest.prop_used[i]) << i;
}

// A new contest template takes the mode and propagation lists of the band
// information file, not those of the template it starts from; without that
// file it keeps them.
TEST_F(ConfDialogs, InsTakesTheModeAndPropagationListsOfTheBandInformation)
{
    // T.PMB holds the default mode and propagation lists as CRLF lines, checked first so that the
    // later comparison means something.
    contest_template("T", "Copied rules");
    const std::string old_lines = "SSB;CW;FM;AM;RTTY;SSTV;ATV;????;MGM;\r\nTR;AUR;AUE;ES;MS;BS;F2;ION;FAI;TEP;EME;SAT;\r\n";
    ASSERT_NE(std::string::npos, TempWorkDir::get("CONFIG/T.PMB").find(old_lines));
    // A line beginning with '*' comes ahead of the MODE= and PROP= lines.
    TempWorkDir::put("INTERNAL/BANDINFO.TXT", "* modes\r\nMODE=SSB;CW;MGM;FM;\r\nPROP=TR;MS;EME;\r\n");
    headless_keys({ch('c'), {KEY_INS}});
    type_line("NEW");
    headless_keys({{KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_TRUE(screen_has("Created new file NEW.CNF."));
    // The copy's band file carries the two lists from BANDINFO.TXT in place of the ones in T.PMB.
    EXPECT_NE(std::string::npos, TempWorkDir::get("CONFIG/NEW.PMB").find("\r\nSSB;CW;MGM;FM;\r\nTR;MS;EME;\r\n"))
        << TempWorkDir::get("CONFIG/NEW.PMB");
    config_records_reset();
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "NEW"));
    // Index 2 tells the lists apart: the old mode list SSB;CW;FM gives FM there, the new
    // SSB;CW;MGM gives MGM; for propagations the old TR;AUR;AUE gives AUE, the new TR;MS;EME gives
    // EME.
    EXPECT_STREQ("MGM", bmp_text(BMP_MODE, 2));
    EXPECT_STREQ("EME", bmp_text(BMP_PROP, 2));
    // The template it started from is as it was.
    EXPECT_NE(std::string::npos, TempWorkDir::get("CONFIG/T.PMB").find(old_lines));
    // No band information file: the lists of the highlighted template (T again).
    std::filesystem::remove("INTERNAL/BANDINFO.TXT");
    // The copy is removed and the key script restarted, so the second Ins runs on T alone again.
    std::filesystem::remove("CONFIG/NEW.CNF");
    std::filesystem::remove("CONFIG/NEW.PMB");
    restart_keys();
    headless_keys({ch('c'), {KEY_INS}});
    type_line("OTHER");
    headless_keys({{KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_TRUE(screen_has("Created new file OTHER.CNF.")) << headless_screen();
    // Without BANDINFO.TXT the new band file keeps the lists of T.PMB.
    EXPECT_NE(std::string::npos, TempWorkDir::get("CONFIG/OTHER.PMB").find(old_lines)) << TempWorkDir::get("CONFIG/OTHER.PMB");
}

TEST_F(ConfDialogs, InsOfAnExistingNameChangesNothing)
{
    contest_template("T", "Rules");
    // A snapshot of the existing template, compared after the refused Ins.
    const std::string before = TempWorkDir::get("CONFIG/T.CNF");
    headless_keys({ch('c'), {KEY_INS}});
    type_line("T");
    headless_keys({{KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_TRUE(screen_has("New file T.CNF exist !"));
    EXPECT_EQ(before, TempWorkDir::get("CONFIG/T.CNF"));
}

TEST_F(ConfDialogs, NoTemplateStartsANewOneAtOnce)
{
    // CONFIG holds no template of any kind, so 'r' opens the name entry for a new one without
    // showing a list; the 'n' that follows reaches the name field of the new record, and the call
    // returns 3.
    headless_keys({ch('r')});
    type_line("HOME");
    headless_keys({ch('n')});
    type_line("Sven Svensson");
    headless_keys({{KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(3, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_TRUE(screen_has("Created new file HOME.ADR."));
    const std::string adr = TempWorkDir::get("CONFIG/HOME.ADR");
    // The whole file is one address record; its text fields start after its first two bytes.
    ASSERT_EQ(CONF_ADDRESS_PART, adr.size());
    EXPECT_EQ("Sven Svensson", std::string(adr.c_str() + 2));
}

TEST_F(ConfDialogs, EmptyContestTemplateGetsTheFirstModesAndPropagations)
{
    // The template is written with mode 5 set, and the records are cleared afterwards.
    contest_template("T", "Rules");
    config_records_reset();
    headless_keys({ch('c'), {KEY_ESC}});
    // Opening and leaving the list puts modes and propagations 0 to 2 into the globals and leaves
    // 3 to 5 clear, mode 5 included, although the template file has it set.
    EXPECT_EQ(1, go_conf_main(1, 0));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(i < 3 ? 1 : 0, contest.mode_used[i]) << i;
        EXPECT_EQ(i < 3 ? 1 : 0, contest.prop_used[i]) << i;
    }
}

TEST_F(ConfDialogs, DxccFileListTakesOnlyLetterNames)
{
    // CTY_1A.DAT has a digit in its name and must not be offered.
    for (const char *f : {"INFO/CTY_SM.DAT", "INFO/CTY_OH.DAT", "INFO/CTY_1A.DAT"})
        TempWorkDir::put(f, "x");
    contest_template("T", "Rules");
    headless_keys({ch('c'), {KEY_ENTER}, ch('g'), ch('x')});
    RUN_OPEN(go_conf_main(1, 0));
    // Entries come in name order (OH before SM), and CTY.DAT is listed after them although the
    // test does not create it.
    EXPECT_TRUE(screen_has("A: CTY_OH.DAT")) << headless_screen();
    EXPECT_TRUE(screen_has("B: CTY_SM.DAT"));
    EXPECT_TRUE(screen_has("C: CTY.DAT"));
    EXPECT_FALSE(screen_has("CTY_1A"));
}

TEST_F(ConfDialogs, DxccFileChosenInTheDialogIsStored)
{
    for (const char *f : {"INFO/CTY_SM.DAT", "INFO/CTY_OH.DAT"})
        TempWorkDir::put(f, "x");
    contest_template("T", "Rules");
    // 'b' chooses the second entry, CTY_SM.DAT.
    headless_keys({ch('c'), {KEY_ENTER}, ch('g'), ch('x'), ch('b'), {KEY_ESC}, {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    // The two letters after CTY_ are kept as letter numbers in one word: S is 83 - 64 = 19,
    // shifted by 6 gives 1216; M is 77 - 64 = 13, shifted by 1 gives 26; 1216 | 26 = 1242. The
    // 0x7FE mask drops bit 0, which holds the QSO message flag.
    EXPECT_EQ((('S' - 64) << 6) | (('M' - 64) << 1),
              word_at(TempWorkDir::get("CONFIG/T.CNF"), 2 + contest_offset::qso_message) & 0x7FE);
    // The name is cleared, so the read-back proves it is rebuilt from the stored letters.
    copy_text(dxcc_file_name, "");
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "T"));
    EXPECT_STREQ("CTY_SM.DAT", dxcc_file_name);
}

TEST_F(ConfDialogs, QsoMessageSetsItsFlag)
{
    contest_template("T", "Rules");
    headless_keys({ch('c'), {KEY_ENTER}, ch('g'), ch('e')});
    // Typing a message is enough to set the flag; no separate key turns it on.
    type_line("AB");
    headless_keys({{KEY_ESC}, {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_STREQ("AB", contest.message_text);
    EXPECT_EQ(1, contest.qso_message);
}

TEST_F(ConfDialogs, CabrilloChoiceAndContestNameAreSetInTheNameSetup)
{
    contest_template("T", "Rules");
    headless_keys({ch('c'), {KEY_ENTER}, ch('n'), ch('c'), ch('t')});
    // Spaces at both ends and lower case are typed on purpose: the stored name is trimmed,
    // upper-cased, and has its inner spaces turned into dashes, giving ARRL-VHF-JUN.
    type_line(" arrl vhf jun ");
    headless_keys({{KEY_ESC}, {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    config_records_reset();
    ASSERT_EQ(1, conf_template_rw(1, CONF_CONTEST, "T"));
    EXPECT_EQ(1, contest.cabrillo_log);
    EXPECT_STREQ("ARRL-VHF-JUN", contest.cabrillo_contest);
}

// ------------------------------------------------------------ band set-up

TEST_F(ConfDialogs, BandInContestAndCountedStoresTwo)
{
    // Band 2 (432M) is preset as in the contest and counted; the keys below never open it, so its
    // values must survive the save.
    contest_dir();
    contest.band[2].used_in_log = 1;
    contest.band[2].in_contest = 2;
    // 144M: in contest and counted; 1.3G: only used in the log; 2.3G: in contest.
    headless_keys({ch('b'), ch('b'), ch('c'), ch('t'), {KEY_ESC}});
    headless_keys({ch('d'), {KEY_DOWN}, {KEY_ENTER}, {KEY_ESC}});
    headless_keys({ch('e'), ch('c'), {KEY_ESC}});
    headless_keys({{KEY_ESC}, {KEY_ESC}});
    // Runs the running contest's configuration menu on DORVEN in kDir and saves into DORVEN.CFG.
    go_edit_conf("DORVEN", kDir);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(2, contest.band[1].in_contest);
    EXPECT_EQ(1, contest.band[1].used_in_log);
    EXPECT_EQ(2, contest.band[2].in_contest);   // not opened: unchanged
    EXPECT_EQ(0, contest.band[3].in_contest);
    EXPECT_EQ(1, contest.band[3].used_in_log);
    EXPECT_EQ(1, contest.band[4].in_contest);
    EXPECT_EQ(1, contest.band[4].used_in_log);
    // Written back into DORVEN.CFG.
    const std::string bytes = cfg();
    ASSERT_EQ(CONF_CFG_SIZE, bytes.size());
    // Each band takes CONTEST_BAND_SIZE bytes with used_in_log as its first word and in_contest as
    // its second; band 1 (144M) therefore starts one band size past the band table, which starts
    // two bytes later than contest_offset::band.
    EXPECT_EQ(2, word_at(bytes, 2 + contest_offset::band + CONTEST_BAND_SIZE + 2));
    EXPECT_EQ(1, word_at(bytes, 2 + contest_offset::band + CONTEST_BAND_SIZE));
}

TEST_F(ConfDialogs, TemplateBandSetupIsSaved)
{
    contest_template("T", "Rules");
    // " Contest setup " > "Band setup" > C: 432M, in contest and counted.
    headless_keys({ch('c'), {KEY_ENTER}, ch('b'), ch('c'), ch('c'), ch('t'), {KEY_ESC}});
    // The first run stops with Band setup still open, to check that it offers no Ins.
    RUN_OPEN(go_conf_main(1, 0));
    EXPECT_TRUE(screen_has("Band setup")) << headless_screen();
    EXPECT_FALSE(screen_has(" Ins"));
    restart_keys();
    headless_keys({ch('c'), {KEY_ENTER}, ch('b'), ch('c'), ch('c'), ch('t'), {KEY_ESC}, {KEY_ESC}, {KEY_ESC},
                   {KEY_ESC}});
    EXPECT_EQ(1, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    const std::string cnf = TempWorkDir::get("CONFIG/T.CNF");
    // Band 2 (432M), two band sizes in: used in the log 1, in the contest 2.
    EXPECT_EQ(1, word_at(cnf, 2 + contest_offset::band + 2 * CONTEST_BAND_SIZE));
    EXPECT_EQ(2, word_at(cnf, 2 + contest_offset::band + 2 * CONTEST_BAND_SIZE + 2));
}

TEST_F(ConfDialogs, StoredTwoShowsBothYes)
{
    contest_dir();
    contest.band[2].used_in_log = 1;
    contest.band[2].in_contest = 2;
    headless_keys({ch('b'), ch('c')});
    RUN_OPEN(go_edit_conf("DORVEN", kDir));
    // A stored 2 is shown as YES on all three lines, in contest and counted.
    EXPECT_TRUE(screen_has(" Setup band 432M ")) << headless_screen();
    EXPECT_TRUE(screen_has("Band in contest..... YES"));
    EXPECT_TRUE(screen_has("Band used in log.... YES"));
    EXPECT_TRUE(screen_has("Count in multiband.. YES"));
}

TEST_F(ConfDialogs, RunningContestBandListHasNoInsOrDel)
{
    contest_dir();
    contest.band[1].used_in_log = 1;
    headless_keys({ch('b')});
    RUN_OPEN(go_edit_conf("DORVEN", kDir));
    // Finds the row holding the "Band setup" title, to prove the list was drawn before checking
    // that it has no Ins or Del.
    const int top = [] {
        for (int r = 0; r < 25; ++r)
            if (headless_line(r).find("Band setup") != std::string::npos)
                return r;
        return -1;
    }();
    ASSERT_GE(top, 0) << headless_screen();
    EXPECT_FALSE(screen_has(" Ins")) << headless_screen();
    EXPECT_FALSE(screen_has(" Del"));
    EXPECT_TRUE(screen_has("A: 50M"));
    EXPECT_TRUE(screen_has("I: 24G"));
}

TEST_F(ConfDialogs, RunningContestRepeatsTheBandCheckUntilABandIsUsed)
{
    contest_dir();
    headless_keys({ch('b'), {KEY_ESC}});                    // band list left with no band used
    headless_keys({{KEY_ESC}});                             // " No band selected " left: asked again
    headless_keys({ch('b'), ch('c'), {KEY_ESC}, {KEY_ESC}}); // 144M put in the contest
    headless_keys({{KEY_ESC}});                             // " Edit current CFG "
    // Leaving with no band in use brings back the band check, so the keys go round twice before
    // one band is set.
    go_edit_conf("DORVEN", kDir);
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_EQ(1, contest.band[1].used_in_log);
    // go_conf_bandcheck returns how many bands are used in the log.
    EXPECT_EQ(1, go_conf_bandcheck(0));
}

TEST_F(ConfDialogs, BandCheckCountsAndAsks)
{
    // With 0 it counts without asking and takes no keys; with 1 it opens the band list, and a
    // plain Esc leaves the count at 0.
    EXPECT_EQ(0, go_conf_bandcheck(0));
    EXPECT_EQ(0, headless_keys_left());
    headless_keys({{KEY_ESC}});
    EXPECT_EQ(0, go_conf_bandcheck(1));
    // Two bands, C (432M) and A (50M), are put in use through the dialog before the lists are
    // closed.
    headless_keys({ch('c'), ch('c'), {KEY_ESC}, ch('a'), ch('c'), {KEY_ESC}, {KEY_ESC}});
    EXPECT_EQ(2, go_conf_bandcheck(1));
    EXPECT_EQ(1, contest.band[0].used_in_log);
    EXPECT_EQ(1, contest.band[2].used_in_log);
    // The count is taken from used_in_log directly, so setting a sixth band by hand raises it to
    // 3.
    contest.band[5].used_in_log = 1;
    EXPECT_EQ(3, go_conf_bandcheck(1));
}

// ------------------------------------------------------------ station

TEST_F(ConfDialogs, CallChangeSetsTheLogDirectory)
{
    copy_text(station.call, "SM5ABC");
    copy_text(station.log_dir_name, "SM5ABC");
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "ST"));
    headless_keys({ch('s'), {KEY_ENTER}, ch('c')});
    // A '/' in the call becomes '-' in the log directory name: SM5XYZ/P gives SM5XYZ-P.
    type_line("SM5XYZ/P");
    // The first band's description, typed with a ";".
    headless_keys({ch('b'), {KEY_ENTER}});
    // The ';' is typed on purpose: it is kept as ',' in the text, and the .SIN file uses ';'
    // between its fields, as its line "50M;IC,7300;" shows.
    type_line("IC;7300");
    headless_keys({{KEY_ESC}, {KEY_ESC}, {KEY_ESC}});
    // 2 is what the station list returns.
    EXPECT_EQ(2, go_conf_main(1, 0));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_STREQ("SM5XYZ-P", station.log_dir_name);
    EXPECT_STREQ("IC,7300", station.band_info[0].text);
    const std::string stn = TempWorkDir::get("CONFIG/ST.STN");
    EXPECT_EQ("SM5XYZ/P", std::string(stn.c_str() + 2));
    EXPECT_EQ("SM5XYZ-P", std::string(stn.c_str() + 2 + station_offset::log_dir_name));
    EXPECT_NE(std::string::npos, TempWorkDir::get("CONFIG/ST.SIN").find("50M;IC,7300;\r\n"));
}

// ------------------------------------------------------------ running contest

TEST_F(ConfDialogs, ExitDialogEditsAndSaves)
{
    contest_dir();
    // The 'n' keys reach the contest name and 'a' then 'c' the address call; 'x' saves into
    // DORVEN.CFG and returns 3.
    headless_keys({ch('n'), ch('n')});
    type_line("Edited");
    headless_keys({{KEY_ESC}, ch('a'), ch('c')});
    type_line("SM5ABC");
    headless_keys({{KEY_ESC}, ch('x')});
    EXPECT_EQ(3, conf_testlog_edit("DORVEN", kDir));
    EXPECT_EQ(0, headless_keys_left());
    const std::string bytes = cfg();
    ASSERT_EQ(CONF_CFG_SIZE, bytes.size());
    EXPECT_EQ("Edited", std::string(bytes.c_str() + 2 + contest_offset::contest_name));
    // DORVEN.CFG holds the contest, station and address parts one after another, each with its
    // fields two bytes after the part's start.
    EXPECT_EQ("SM5ABC",
              std::string(bytes.c_str() + CONF_CONTEST_PART + CONF_STATION_PART + 2 + address_offset::call));
    struct Case {
        uint16_t key;
        int result;
    } cases[] = {{KEY_ESC, 0}, {ch('c').code, 1}, {ch('b').code, 2}, {ch('m').code, 4}, {ch('s').code, 5}};
    // One key per call: the menu's return value names the choice, Esc giving 0.
    for (const Case &c : cases) {
        headless_key(c.key);
        EXPECT_EQ(c.result, conf_testlog_edit("DORVEN", kDir));
    }
}

TEST_F(ConfDialogs, SelectTakesTheOnlyTemplateWithoutAsking)
{
    // One contest template, two station templates and one address template.
    contest_template("ONLY", "Rules");
    copy_text(station.call, "SM5ABC");
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "ST1"));
    ASSERT_EQ(1, conf_template_rw(0, CONF_STATION, "ST2"));
    ASSERT_EQ(1, conf_template_rw(0, CONF_ADDRESS, "AD"));
    config_records_reset();
    char c[9] = "", s[9] = "", a[9] = "";
    headless_keys({ch('b')});
    // The single contest and address templates are taken without asking, so the only key, 'b',
    // picks the second station template, ST2; the chosen records are loaded into the globals.
    EXPECT_EQ(1, go_conf_select(c, s, a));
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_STREQ("ONLY", c);
    EXPECT_STREQ("ST2", s);
    EXPECT_STREQ("AD", a);
    EXPECT_STREQ("Rules", contest.contest_name);
    EXPECT_STREQ("SM5ABC", station.call);
    headless_keys({{KEY_ESC}});
    // Called with null for the contest and address names, an Esc at the first question returns 0.
    EXPECT_EQ(0, go_conf_select(nullptr, s, nullptr));
}

// ------------------------------------------------------------ easy setup

struct EasySetup : ConfDialogs {
    void SetUp() override
    {
        ConfDialogs::SetUp();
        // CONFIG is removed entirely, so each test can check whether easy setup creates it.
        std::filesystem::remove_all("CONFIG");
    }
    static void defaults()
    {
        // Default files that easy setup copies under the station's name.
        TempWorkDir::put("INTERNAL/CALLINIT.DEF", "calls\r\n");
        TempWorkDir::put("INTERNAL/SKEDINIT.DEF", "skeds\r\n");
        TempWorkDir::put("INTERNAL/KMEMINIT.DEF", "keyer\r\n");
    }
    static void call_and_locator(const char *call, const char *loc)
    {
        // 'c' opens the call field and 'l' the locator field; Esc leaves the station dialog, where
        // the call and locator are checked.
        headless_key(ch('c').code);
        type_line(call);
        headless_key(ch('l').code);
        type_line(loc);
        headless_key(KEY_ESC);
    }
};

TEST_F(EasySetup, WritesTheTemplatesAndCopiesTheDefaults)
{
    defaults();
    call_and_locator("SM5ABC/P", "JO99AA");
    headless_key(ch('n').code);
    type_line("Sven Svensson");
    headless_key(KEY_ESC);
    goEasySetup();
    EXPECT_EQ(0, headless_keys_left());
    // Template names come from the call with '/' turned into '-', as for the log directory.
    const std::string stn = TempWorkDir::get("CONFIG/SM5ABC-P.STN");
    ASSERT_EQ(CONF_STATION_PART, stn.size());
    EXPECT_EQ("SM5ABC/P", std::string(stn.c_str() + 2));
    EXPECT_EQ("JO99AA", std::string(stn.c_str() + 2 + station_offset::locator));
    EXPECT_EQ("SM5ABC-P", std::string(stn.c_str() + 2 + station_offset::log_dir_name));
    EXPECT_EQ(0u, TempWorkDir::get("CONFIG/SM5ABC-P.SIN").find("* Station info file\r\n"));
    const std::string adr = TempWorkDir::get("CONFIG/SM5ABC-P.ADR");
    ASSERT_EQ(CONF_ADDRESS_PART, adr.size());
    EXPECT_EQ("Sven Svensson", std::string(adr.c_str() + 2));
    // The defaults land in INFO/CALLFILE, INFO/SKEDFILE and INTERNAL under the same name.
    EXPECT_EQ("calls\r\n", TempWorkDir::get("INFO/CALLFILE/SM5ABC-P.TXT"));
    EXPECT_EQ("skeds\r\n", TempWorkDir::get("INFO/SKEDFILE/SM5ABC-P.TXT"));
    EXPECT_EQ("keyer\r\n", TempWorkDir::get("INTERNAL/SM5ABC-P.KKB"));
}

TEST_F(EasySetup, ExistingFilesAreNotOverwrittenAndMissingDefaultsAreSkipped)
{
    TempWorkDir::put("INTERNAL/CALLINIT.DEF", "calls\r\n");
    TempWorkDir::put("INFO/CALLFILE/SM5ABC.TXT", "mine\r\n");
    // Only the call defaults exist, and the user's call file is already there.
    call_and_locator("SM5ABC", "JO99AA");
    headless_key(KEY_ESC);
    goEasySetup();
    // An existing target is kept, not replaced by the default.
    EXPECT_EQ("mine\r\n", TempWorkDir::get("INFO/CALLFILE/SM5ABC.TXT"));
    // A missing default is skipped without creating its target directory.
    EXPECT_FALSE(std::filesystem::exists("INFO/SKEDFILE"));
    EXPECT_FALSE(std::filesystem::exists("INTERNAL/SM5ABC.KKB"));
    EXPECT_TRUE(std::filesystem::exists("CONFIG/SM5ABC.ADR"));
}

TEST_F(EasySetup, BadCallAndBadLocatorAreShown)
{
    struct Case {
        const char *call, *loc, *message;
    } cases[] = {{"SM", "JO99AA", "Bad call"}, {"SMABC", "JO99AA", "Bad call"}, {"SM5ABC", "JO99", "Bad locator"},
                 {"SM5ABC", "", "Bad locator"}};
    for (const Case &c : cases) {
        // Each case needs a fresh script and window, because RUN_OPEN left the previous station
        // dialog open.
        headless_start();
        win_reset();
        setup_win_msg(1);
        call_and_locator(c.call, c.loc);
        RUN_OPEN(goEasySetup());
        EXPECT_TRUE(screen_has(c.message)) << c.call << " " << c.loc << "\n" << headless_screen();
        EXPECT_TRUE(screen_has(" Station setup "));
        // Nothing is written while the input is bad.
        EXPECT_FALSE(std::filesystem::exists("CONFIG"));
    }
}

TEST_F(EasySetup, EscLeavesWithoutWriting)
{
    defaults();
    // Esc before any change leaves at once.
    headless_key(KEY_ESC);
    goEasySetup();
    EXPECT_EQ(0, headless_keys_left());
    // After a bad call, Esc without a change leaves as well.
    call_and_locator("SM", "JO99AA");
    headless_key(KEY_ESC);
    goEasySetup();
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_FALSE(std::filesystem::exists("CONFIG"));
    EXPECT_FALSE(std::filesystem::exists("INFO"));
}

TEST_F(EasySetup, ExistingStationTemplateStops)
{
    // An existing station template of that name stops the setup before anything is written.
    TempWorkDir::put("CONFIG/SM5ABC.STN", "mine");
    call_and_locator("SM5ABC", "JO99AA");
    goEasySetup();
    EXPECT_EQ(0, headless_keys_left());
    EXPECT_TRUE(screen_has("Configuration exist"));
    EXPECT_EQ("mine", TempWorkDir::get("CONFIG/SM5ABC.STN"));
    // The address dialog is not reached, so no address template is written.
    EXPECT_FALSE(std::filesystem::exists("CONFIG/SM5ABC.ADR"));
}

TEST_F(EasySetup, FailedWriteIsReported)
{
    // A plain file named CONFIG makes writing the station template fail.
    TempWorkDir::put("CONFIG", "not a directory");
    call_and_locator("SM5ABC", "JO99AA");
    goEasySetup();
    EXPECT_EQ(0, headless_keys_left());  // no address dialog after the failure
    EXPECT_TRUE(screen_has("Can't save SM5ABC.STN !"));
}
