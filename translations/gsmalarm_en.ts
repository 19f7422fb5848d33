<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>gsmalarm</name>
    <message>
        <source>版本查询</source>
        <translation>Identity</translation>
    </message>
    <message>
        <source>（%1 秒）</source>
        <translation> (%1 s)</translation>
    </message>
    <message>
        <source>。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
    <message>
        <source>第%1页%2</source>
        <translation>Page %1: %2</translation>
    </message>
    <message>
        <source>写入2-7页：</source>
        <translation>Write pages 2-7: </translation>
    </message>
    <message>
        <source>全部写入成功</source>
        <translation>all written</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>版本查询：</source>
        <translation>Identity: </translation>
    </message>
    <message>
        <source>串口错误：</source>
        <translation>Port error: </translation>
    </message>
    <message>
        <source>（1）短信遥控指令
本页左边的18条短信指令用来打开和关闭GSM报警器的8路继电器：1-8路全开、1-8路全关，以及每一路继电器的打开和关闭。出厂时的指令为“打开第X路”和“关闭第X路”的形式（第八路为“解防”和“设防”，X为继电器的路数）。用户可以把任何一条指令改成自己喜欢的短语，中文、英文字母或数字都可以，但18条指令必须互不相同；英文字母区分大小写，“ABC”和“abc”是两条不同的指令。
一条短信最多70个汉字，一条短信里可以同时写入几条指令；GSM报警器在收到的短信中任何位置找到指令，都会执行。
例如：发送“打开第一路”，第一路继电器打开；发送“打开第一路关闭第二路”，第一路继电器打开，同时第二路继电器关闭；发送“请帮我打开第三路，谢谢”，第三路继电器也会打开。

（2）本页右上角的固定指令（不能修改）
状态查询：发送“状态查询”，GSM报警器回复一条短信，报告8路继电器现在的开关状态。
遥控结果查询：在任何一条遥控指令后面加上问号“？”，例如“打开第一路？”，GSM报警器执行指令后回复短信，告诉你遥控的结果。
请求监听：发送“用XXXXXXXXXXX监听”（XXXXXXXXXXX为电话号码，例如“用13912345678监听”），GSM报警器将拨打这个号码，接通后可以监听现场的声音。
发送“把数据送给本机”，GSM报警器把串口最新收到的数据，用短信发回给你的手机。

（3）短信指令号码过滤器（本页右下角）
选择“所有手机号码或网络号码发来，都有效”时，任何号码发来的短信指令都会执行；选择“只有以下1-6个手机和12个报警号码发送来，才有效”时，只有下面填写的1-6个号码和“报警设置 1”页中的12个报警号码发来的短信指令才会执行，其它号码发来的短信一律不理睬。手机号码前不能加“0”。

本页的所有设置，必须按“立即写入本页设置”按钮，才能写入GSM报警器；写入后，即使GSM报警器断电，设置也不会丢失。</source>
        <translation>(1) SMS commands
The 18 SMS commands on the left of this page switch the 8 relays of the alarm: all of relays 1-8 on, all off, and each relay on and off. From the factory the commands read &quot;打开第X路&quot; (turn relay X on) and &quot;关闭第X路&quot; (turn relay X off); relay 8 has &quot;解防&quot; (disarm) and &quot;设防&quot; (arm). You can change any command into a phrase of your own, in Chinese, Latin letters or digits, but the 18 commands must all differ. Letters are case-sensitive: &quot;ABC&quot; and &quot;abc&quot; are two different commands.
An SMS holds up to 70 Chinese characters and may carry several commands; the alarm carries out a command wherever it finds it in the message.
For example: &quot;打开第一路&quot; turns relay 1 on; &quot;打开第一路关闭第二路&quot; turns relay 1 on and relay 2 off; &quot;请帮我打开第三路，谢谢&quot; turns relay 3 on as well.

(2) The fixed commands at the top right of this page (cannot be changed)
Status query: send &quot;状态查询&quot; and the alarm replies with an SMS giving the state of the 8 relays.
Result query: add a question mark &quot;？&quot; after any command, e.g. &quot;打开第一路？&quot;, and the alarm replies with the result once it has carried it out.
Listen in: send &quot;用XXXXXXXXXXX监听&quot; (XXXXXXXXXXX a phone number, e.g. &quot;用13912345678监听&quot;) and the alarm calls that number; once the call is answered you hear the sound on site.
Send &quot;把数据送给本机&quot; and the alarm sends the data last received on its serial port back to your phone by SMS.

(3) Sender filter (bottom right of this page)
&quot;Valid from every phone or network number&quot;: commands from any number are carried out. &quot;Valid only from the 1-6 phones below and the 12 alarm numbers&quot;: only commands from the 1-6 numbers entered below and the 12 alarm numbers on page &quot;Alarms 1&quot; are carried out; SMS from other numbers are ignored. Do not put a &quot;0&quot; in front of a mobile number.

Nothing on this page reaches the alarm until you press &quot;Write this page&quot;; once written, the settings stay in the alarm even without power.</translation>
    </message>
    <message>
        <source>短信遥控设置帮助</source>
        <translation>SMS control help</translation>
    </message>
    <message>
        <source>关闭帮助</source>
        <translation>Close help</translation>
    </message>
    <message>
        <source>还可输入 %1 个字（最多 %2 个）</source>
        <translation>%1 more characters (%2 at most)</translation>
    </message>
    <message>
        <source>最多 %1 个字</source>
        <translation>%1 characters at most</translation>
    </message>
    <message>
        <source>电话号码，最多 %1 位</source>
        <translation>Phone number, %1 digits at most</translation>
    </message>
    <message>
        <source>短信遥控设置</source>
        <translation>SMS control</translation>
    </message>
    <message>
        <source>DTMF遥控设置</source>
        <translation>DTMF control</translation>
    </message>
    <message>
        <source>振铃遥控设置</source>
        <translation>Ring control</translation>
    </message>
    <message>
        <source> 输出设置 </source>
        <translation> Outputs </translation>
    </message>
    <message>
        <source>短信数传设置</source>
        <translation>SMS data</translation>
    </message>
    <message>
        <source>报警设置 1</source>
        <translation>Alarms 1</translation>
    </message>
    <message>
        <source>报警设置 2 </source>
        <translation>Alarms 2 </translation>
    </message>
    <message>
        <source>A/D转换板设置</source>
        <translation>A/D board</translation>
    </message>
    <message>
        <source> 退    出 </source>
        <translation> Exit </translation>
    </message>
    <message>
        <source>GSM短信报警器设置软件 V5.3</source>
        <translation>GSM SMS Alarm Settings V5.3</translation>
    </message>
    <message>
        <source>COM口设置：</source>
        <translation>COM port settings:</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>GSM短信报警器设置软件 V5.3

程序版本 %1

设置GSM报警器：查询型号和IMEI号，写入第1-9页设置，批量写入第2-7页，生产线写入。</source>
        <translation>GSM SMS Alarm Settings V5.3

Program version %1

Sets up the GSM alarm: model and IMEI query, pages 1-9, pages 2-7 in one go, production line writing.</translation>
    </message>
    <message>
        <source>设置文件夹中的设置已被另一个程序改变（例如用命令行导入了设置档案）。窗口已重新读入这些设置，页面上原来的改动没有保存；请检查后再试。</source>
        <translation>Another program changed the settings in the settings folder (for example a profile imported on the command line). The window has read them again; the changes on the pages were not saved. Please check and try again.</translation>
    </message>
    <message>
        <source>设置已被改变</source>
        <translation>Settings changed</translation>
    </message>
    <message>
        <source>设置文件夹中的设置已被另一个程序改变（例如用命令行导入了设置档案）。
窗口已重新读入这些设置，这次没有写入设备，也没有保存；请检查后再写入。</source>
        <translation>Another program changed the settings in the settings folder (for example a profile imported on the command line).
The window has read them again; nothing was written to the device or saved this time. Please check, then write again.</translation>
    </message>
    <message>
        <source>（出厂密语）</source>
        <translation>(factory)</translation>
    </message>
    <message>
        <source>这是出厂时的安全密语。写入第7页时，设备的密语会被改成它。</source>
        <translation>This is the factory passphrase. Writing page 7 sets the device&apos;s passphrase to it.</translation>
    </message>
    <message>
        <source>下次启动时仍用这个安全密语（只保存在本机）</source>
        <translation>Keep this passphrase at the next start (saved on this PC only)</translation>
    </message>
    <message>
        <source>不选时，每次启动都显示出厂密语“%1”。</source>
        <translation>When not ticked, every start shows the factory passphrase &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>第1-7路继电器振铃遥控设置</source>
        <translation>Ring control of relays 1-7</translation>
    </message>
    <message>
        <source>无法使用保存设置的文件夹：
%1

本次运行使用出厂默认值，修改和写入的设置在退出后不能保留。请检查该文件夹（或环境变量 GSMALARM_STORE_DIR 所指的文件夹）是否可以创建和写入。</source>
        <translation>Cannot use the settings folder:
%1

This run uses the factory defaults; settings changed or written are lost when you quit. Check that the folder (or the one GSMALARM_STORE_DIR names) can be created and written.</translation>
    </message>
    <message>
        <source>设置无法保存</source>
        <translation>Settings not saved</translation>
    </message>
    <message>
        <source>

在此之前，页面上这一项显示的是出厂默认值，不是保存的值；写入或保存这一页会用页面上的值替换它。</source>
        <translation>

Until then the page shows the factory default for this value, not the saved one; writing or saving the page replaces it with what the page shows.</translation>
    </message>
    <message>
        <source>设置无法读取</source>
        <translation>Settings not readable</translation>
    </message>
    <message>
        <source>“%1”（%2）</source>
        <translation>&quot;%1&quot; (%2)</translation>
    </message>
    <message>
        <source>……另有 %1 项</source>
        <translation>... and %1 more</translation>
    </message>
    <message>
        <source>以下设置保存的内容比写入设备时能发送的长，页面上只显示能发送的部分：
%1

设置文件保持原样；写入或保存该页时，才按页面上显示的内容保存。</source>
        <translation>These saved values are longer than a write can send; the page shows only the part that is sent:
%1

The settings files stay as they are; writing or saving the page saves what the page shows.</translation>
    </message>
    <message>
        <source>设置内容过长</source>
        <translation>Values too long</translation>
    </message>
    <message>
        <source>自动查找报警器</source>
        <translation>Find the alarm</translation>
    </message>
    <message>
        <source>在本机每个串口和COM1-COM6对应的设备上依次查询报警器的型号和IMEI号，只发送查询命令，不写入任何设置；被其他程序占用的串口不打扰。</source>
        <translation>Asks every serial port of this PC and the devices COM1-COM6 lead to for the alarm&apos;s model and IMEI. Only the query is sent, no settings; ports held by other programs are left alone.</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>不知道报警器接在哪个串口上时，点“自动查找报警器”。</source>
        <translation>Not sure which port the alarm is on? Click &quot;Find the alarm&quot;.</translation>
    </message>
    <message>
        <source>正在查找…</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>正在停止（问完当前的串口）…</source>
        <translation>Stopping (after the port being asked)...</translation>
    </message>
    <message>
        <source>（%1/%2）正在询问 %3</source>
        <translation>(%1/%2) asking %3</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>已停止：问了 %1 个串口，</source>
        <translation>Stopped: ports asked: %1; </translation>
    </message>
    <message>
        <source>问了 %1 个串口，</source>
        <translation>Ports asked: %1; </translation>
    </message>
    <message>
        <source>没有找到报警器：请检查报警器已起动、电缆已接好。</source>
        <translation>no alarm found: check that the alarm is started and the cable is plugged in.</translation>
    </message>
    <message>
        <source>找到 %1 台报警器，没有选用：请只接一台再查找。</source>
        <translation>found %1 alarms, none chosen: connect only one and search again.</translation>
    </message>
    <message>
        <source>找到 1 台报警器。</source>
        <translation>found 1 alarm.</translation>
    </message>
    <message>
        <source>将把 %1 对应到 %2，并选中 %1。</source>
        <translation>%1 will lead to %2, and %1 will be chosen.</translation>
    </message>
    <message>
        <source>将选中 %1。</source>
        <translation>%1 will be chosen.</translation>
    </message>
    <message>
        <source>找到报警器</source>
        <translation>Alarm found</translation>
    </message>
    <message>
        <source>在 %1 找到报警器（IMEI号 %2）。
%3</source>
        <translation>Alarm found on %1 (IMEI %2).
%3</translation>
    </message>
    <message>
        <source>选用这个串口</source>
        <translation>Use this port</translation>
    </message>
    <message>
        <source>不选用</source>
        <translation>Don&apos;t use</translation>
    </message>
    <message>
        <source>已选用 %1。</source>
        <translation>%1 chosen.</translation>
    </message>
    <message>
        <source>从列表中选择本机的串口设备，或直接输入设备路径（例如 /dev/ttyUSB0），按回车确认。</source>
        <translation>Choose this PC&apos;s serial device from the list or type its path (e.g. /dev/ttyUSB0), then press Enter.</translation>
    </message>
    <message>
        <source>刷新串口列表</source>
        <translation>Refresh ports</translation>
    </message>
    <message>
        <source>选中左边的COM口后，在上面选择或输入它对应的串口设备。</source>
        <translation>Pick a COM option on the left, then its device above.</translation>
    </message>
    <message>
        <source>%1 对应的串口设备：</source>
        <translation>%1 leads to:</translation>
    </message>
    <message>
        <source>（未接上）</source>
        <translation> (unplugged)</translation>
    </message>
    <message>
        <source>%1：这个设备现在不在（USB转串口线拔出了？）</source>
        <translation>%1: this device is not there now (USB adapter unplugged?)</translation>
    </message>
    <message>
        <source>记录串口通信</source>
        <translation>Log port traffic</translation>
    </message>
    <message>
        <source>把每次发送的命令帧和收到的应答（带时间和十六进制字节，按页面和字段解读）记录到一个文件；安全密语不记录。</source>
        <translation>Logs every command frame sent and every reply (with time and hex bytes, decoded by page and field) to a file; the passphrase is not logged.</translation>
    </message>
    <message>
        <source>导出设置…</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>先保存页面上改动过的设置，再把第2-9页和振铃遥控窗口的全部设置写成一个设置档案，可在另一台电脑上导入（第1页的COM口是这台电脑的设置，不在其中）。</source>
        <translation>Saves the changes on the pages first, then writes all settings of pages 2-9 and the ring control window to a profile that another PC can import (page 1&apos;s COM port belongs to this PC and is left out).</translation>
    </message>
    <message>
        <source>导入设置…</source>
        <translation>Import...</translation>
    </message>
    <message>
        <source>读入一个设置档案：整个档案都正确时才替换现有的设置。</source>
        <translation>Reads a settings profile: the settings are replaced only when the whole profile is valid.</translation>
    </message>
    <message>
        <source>生产线写入…</source>
        <translation>Production...</translation>
    </message>
    <message>
        <source>一台接一台地写入设备：接上设备即自动写入，显示合格或不合格，并记录每台设备的IMEI。</source>
        <translation>Writes devices one after another: each device is written as soon as it is connected, shown PASS or FAIL, and its IMEI recorded.</translation>
    </message>
    <message>
        <source>
没有导出任何设置。</source>
        <translation>
No settings were exported.</translation>
    </message>
    <message>
        <source>已将第2-9页和振铃遥控窗口的 %1 项设置导出到 %2。</source>
        <translation>Settings of pages 2-9 and the ring control window exported to %2: %1.</translation>
    </message>
    <message>
        <source>
页面上尚未保存的改动已先保存并一起导出：%1。</source>
        <translation>
Unsaved changes on the pages were saved first and exported too: %1.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>导入设置</source>
        <translation>Import settings</translation>
    </message>
    <message>
        <source>导入会替换当前页面上尚未保存的改动（%1）。
是否继续？</source>
        <translation>The import replaces changes on the pages that are not saved yet (%1).
Continue?</translation>
    </message>
    <message>
        <source>gsmalarm 窗口</source>
        <translation>gsmalarm window</translation>
    </message>
    <message>
        <source>串口通信记录出错</source>
        <translation>Port traffic log failed</translation>
    </message>
    <message>
        <source>导出设置档案</source>
        <translation>Export settings profile</translation>
    </message>
    <message>
        <source>gsmalarm-设置.txt</source>
        <translation>gsmalarm-settings.txt</translation>
    </message>
    <message>
        <source>设置档案 (*.txt);;所有文件 (*)</source>
        <translation>Settings profiles (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>导出设置</source>
        <translation>Export settings</translation>
    </message>
    <message>
        <source>导入设置档案</source>
        <translation>Import settings profile</translation>
    </message>
    <message>
        <source>串口通信记录文件</source>
        <translation>Port traffic log file</translation>
    </message>
    <message>
        <source>gsmalarm-通信记录.txt</source>
        <translation>gsmalarm-traffic.txt</translation>
    </message>
    <message>
        <source>文本文件 (*.txt);;所有文件 (*)</source>
        <translation>Text files (*.txt);;All files (*)</translation>
    </message>
    <message>
        <source>无法记录串口通信</source>
        <translation>Cannot log port traffic</translation>
    </message>
    <message>
        <source>通信等待,请稍后....</source>
        <translation>Talking to the device, please wait...</translation>
    </message>
    <message>
        <source>等待设备</source>
        <translation>Waiting for device</translation>
    </message>
    <message>
        <source>生产线写入</source>
        <translation>Production line</translation>
    </message>
    <message>
        <source>例如 2-7（批量写入的各页）、2,3,7 或 2-9,ring</source>
        <translation>e.g. 2-7 (the batch pages), 2,3,7 or 2-9,ring</translation>
    </message>
    <message>
        <source>gsmalarm-生产记录.csv</source>
        <translation>gsmalarm-production.csv</translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>写入页面：</source>
        <translation>Pages:</translation>
    </message>
    <message>
        <source>记录文件：</source>
        <translation>Log file:</translation>
    </message>
    <message>
        <source>留空：设置文件夹中的 SQLite 文件；或 postgresql://用户@主机:端口/数据库</source>
        <translation>Empty: the SQLite file in the settings folder; or postgresql://user@host:port/database</translation>
    </message>
    <message>
        <source>密码不写在这里：由环境变量 PGPASSWORD 或 ~/.pgpass 提供</source>
        <translation>No password here: PGPASSWORD or ~/.pgpass provides it</translation>
    </message>
    <message>
        <source>生产记录：</source>
        <translation>Record:</translation>
    </message>
    <message>
        <source>工位名称：</source>
        <translation>Station:</translation>
    </message>
    <message>
        <source>记录文件每台设备一行：设备序号（接着文件里已有的编号往下数）、发现设备的时间、读到的IMEI（正确连接的设备都应答 %1）、PASS/FAIL、各页结果和设置内容的校验值（不含安全密语）。设备取下后，显示立即回到“等待设备”。</source>
        <translation>The log file gets one line per device: its number (counting on from the file), when it was found, the IMEI read (every correctly connected device answers %1), PASS/FAIL, each page&apos;s result and a checksum of the settings (without the passphrase). Once the device is taken off, the display goes back to &quot;Waiting for device&quot;.</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>今天每小时写入的设备（台）</source>
        <translation>Devices written per hour today</translation>
    </message>
    <message>
        <source>导出当天记录（CSV）…</source>
        <translation>Export today (CSV)...</translation>
    </message>
    <message>
        <source>未开始</source>
        <translation>Not started</translation>
    </message>
    <message>
        <source>合格 0 台   不合格 0 台</source>
        <translation>PASS 0   FAIL 0</translation>
    </message>
    <message>
        <source>今天（%1）：合格 %2 台，不合格 %3 台</source>
        <translation>Today (%1): %2 PASS, %3 FAIL</translation>
    </message>
    <message>
        <source>还没有生产记录：%1 不存在。</source>
        <translation>No production record yet: %1 does not exist.</translation>
    </message>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>Cannot write file %1: %2</translation>
    </message>
    <message>
        <source>已导出 %1 的 %2 台设备到 %3。</source>
        <translation>Devices of %1 exported to %3: %2.</translation>
    </message>
    <message>
        <source>导出当天的生产记录</source>
        <translation>Export today&apos;s production record</translation>
    </message>
    <message>
        <source>gsmalarm-生产记录-%1.csv</source>
        <translation>gsmalarm-production-%1.csv</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>导出失败</source>
        <translation>Export failed</translation>
    </message>
    <message>
        <source>写入页面有误</source>
        <translation>Wrong pages</translation>
    </message>
    <message>
        <source>

生产线写入没有开始。</source>
        <translation>

The production line has not started.</translation>
    </message>
    <message>
        <source>生产记录地址有误</source>
        <translation>Wrong record address</translation>
    </message>
    <message>
        <source>生产线没有开始。</source>
        <translation> The production line has not started.</translation>
    </message>
    <message>
        <source>不能开始</source>
        <translation>Cannot start</translation>
    </message>
    <message>
        <source>正在与设备通信，请等这次通信结束后再开始。</source>
        <translation>Talking to the device; start once this exchange is over.</translation>
    </message>
    <message>
        <source>开始：第%1页，%2；生产记录 %3（工位 %4）</source>
        <translation>Started: page %1, %2; record %3 (station %4)</translation>
    </message>
    <message>
        <source>不写 CSV 记录文件</source>
        <translation>no CSV log file</translation>
    </message>
    <message>
        <source>CSV 记录文件 </source>
        <translation>CSV log file </translation>
    </message>
    <message>
        <source>请接上设备</source>
        <translation>Connect a device</translation>
    </message>
    <message>
        <source>第 %1 台   IMEI %2</source>
        <translation>No. %1   IMEI %2</translation>
    </message>
    <message>
        <source>发现设备：第 %1 台（IMEI %2）</source>
        <translation>Device found: no. %1 (IMEI %2)</translation>
    </message>
    <message>
        <source>  %1：%2</source>
        <translation>  %1: %2</translation>
    </message>
    <message>
        <source>第 %1 台未全部写入：%2</source>
        <translation>No. %1 not fully written: %2</translation>
    </message>
    <message>
        <source>合格 %1 台   不合格 %2 台</source>
        <translation>PASS %1   FAIL %2</translation>
    </message>
    <message>
        <source>%1  第 %2 台（%3 秒）</source>
        <translation>%1  no. %2 (%3 s)</translation>
    </message>
    <message>
        <source>请取下这台设备（第 %1 台），再接上下一台。</source>
        <translation>Take this device off (no. %1) and connect the next one.</translation>
    </message>
    <message>
        <source>问题：</source>
        <translation>Problem: </translation>
    </message>
    <message>
        <source>生产记录文件</source>
        <translation>Production record file</translation>
    </message>
    <message>
        <source>上一台：%1   %2</source>
        <translation>Last: %1   %2</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>结束：合格 %1 台，不合格 %2 台。</source>
        <translation>Finished: %1 PASS, %2 FAIL.</translation>
    </message>
    <message>
        <source>警告：设置文件夹 %1 不存在，以下使用出厂默认值。</source>
        <translation>Warning: the settings folder %1 does not exist; using the factory defaults.</translation>
    </message>
    <message>
        <source>警告：设置文件夹 %1 无法使用，以下使用出厂默认值，设置不能保存。</source>
        <translation>Warning: the settings folder %1 cannot be used; using the factory defaults, and settings cannot be saved.</translation>
    </message>
    <message>
        <source>错误：</source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>已停止：问了 %1 个串口（共 %2 个），没有选用任何串口。</source>
        <translation>Stopped: ports asked: %1 of %2; no port chosen.</translation>
    </message>
    <message>
        <source>没有找到报警器。请检查报警器已起动（LED0亮）、串口电缆已接好，USB转串口线插上后再试。</source>
        <translation>No alarm found. Check that the alarm is started (LED0 on) and the serial cable is plugged in; plug in the USB adapter and try again.</translation>
    </message>
    <message>
        <source>找到 %1 台报警器（%2），没有选用任何串口：只接一台再查找，或用 gsmalarmctl ports --set COMn PATH 自己选。</source>
        <translation>Found %1 alarms (%2); no port chosen: connect only one and search again, or choose with gsmalarmctl ports --set COMn PATH.</translation>
    </message>
    <message>
        <source>%1（并把 %1 对应到 %2）</source>
        <translation>%1 (and %1 now leads to %2)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>找到 1 台报警器：%1。用 gsmalarmctl ports --find --use 选用 %2。</source>
        <translation>Found 1 alarm: %1. To choose it as %2, run gsmalarmctl ports --find --use.</translation>
    </message>
    <message>
        <source>无法保存串口选择：%1</source>
        <translation>Cannot save the port choice: %1</translation>
    </message>
    <message>
        <source>找到 1 台报警器：%1，已选用 %2。</source>
        <translation>Found 1 alarm: %1; %2 chosen.</translation>
    </message>
    <message>
        <source>（未指定）</source>
        <translation>(not set)</translation>
    </message>
    <message>
        <source>串口：%1</source>
        <translation>Port: %1</translation>
    </message>
    <message>
        <source>串口：%1（%2）</source>
        <translation>Port: %1 (%2)</translation>
    </message>
    <message>
        <source>无法保存COM口设置：%1</source>
        <translation>Cannot save the COM map: %1</translation>
    </message>
    <message>
        <source>COM口对应的串口设备：</source>
        <translation>Where the COM ports lead:</translation>
    </message>
    <message>
        <source>   （“版本查询”页当前选中）</source>
        <translation>   (chosen on page &quot;Identity&quot;)</translation>
    </message>
    <message>
        <source>本机现有的串口：</source>
        <translation>Serial ports on this PC:</translation>
    </message>
    <message>
        <source>  （没有找到串口）</source>
        <translation>  (no serial port found)</translation>
    </message>
    <message>
        <source>提示：伪终端（如 /dev/pts/3）不会列出，可直接用 --port 指定其路径；用 gsmalarmctl ports --set COM1 /dev/ttyUSB0 修改对应关系。</source>
        <translation>Hint: pseudo-terminals (such as /dev/pts/3) are not listed; give their path with --port. Change where a COM port leads with gsmalarmctl ports --set COM1 /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>gsmalarmctl %1：%2</source>
        <translation>gsmalarmctl %1: %2</translation>
    </message>
    <message>
        <source>错误：设置文件夹 %1 不存在或不能使用，没有导出任何设置。</source>
        <translation>Error: the settings folder %1 does not exist or cannot be used; nothing was exported.</translation>
    </message>
    <message>
        <source>生产线写入：第%1页，使用设置文件夹 %2 中的当前设置；%3</source>
        <translation>Production line: page %1, with the current settings of the settings folder %2; %3</translation>
    </message>
    <message>
        <source>未指定 --log，不写 CSV 记录文件。</source>
        <translation>no --log, no CSV log file.</translation>
    </message>
    <message>
        <source>CSV 记录文件 %1。</source>
        <translation>CSV log file %1.</translation>
    </message>
    <message>
        <source>结束：共写入 %1 台设备，PASS %2 台，FAIL %3 台。</source>
        <translation>Finished: devices written: %1 (PASS %2, FAIL %3).</translation>
    </message>
    <message>
        <source>标准输出已关闭（没有程序再读取本程序的输出）：写完并记录了正在写入的设备后，生产线已停止。</source>
        <translation>Standard output closed (nobody reads this program&apos;s output any more): the line stopped after writing and recording the device in hand.</translation>
    </message>
    <message>
        <source>gsmalarmctl record --since：日期应写成 YYYY-MM-DD（UTC 日期），例如 2026-12-16。</source>
        <translation>gsmalarmctl record --since: the date must read YYYY-MM-DD (a UTC date), e.g. 2026-12-16.</translation>
    </message>
    <message>
        <source>还没有生产记录：%1 不存在（生产线写入第一台设备时建立）。</source>
        <translation>No production record yet: %1 does not exist (the line creates it with the first device).</translation>
    </message>
    <message>
        <source>。请检查记录服务器是否在运行，以及 --record 中的主机和端口。</source>
        <translation>. Check that the record server is running, and the host and port in --record.</translation>
    </message>
    <message>
        <source>【%1】</source>
        <translation>[%1]</translation>
    </message>
    <message>
        <source>注意：</source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>%1%2：%3</source>
        <translation>%1%2: %3</translation>
    </message>
    <message>
        <source>型号：%1</source>
        <translation>Model: %1</translation>
    </message>
    <message>
        <source>IMEI：%1</source>
        <translation>IMEI: %1</translation>
    </message>
    <message>
        <source>不是报警器：</source>
        <translation>Not the alarm: </translation>
    </message>
    <message>
        <source>等待设备接入 %1 …（按 Ctrl-C 结束）</source>
        <translation>Waiting for a device on %1 ... (Ctrl-C ends)</translation>
    </message>
    <message>
        <source>发现设备（第 %1 台，IMEI %2），开始写入。</source>
        <translation>Device found (no. %1, IMEI %2), writing.</translation>
    </message>
    <message>
        <source>第%1页</source>
        <translation>page %1</translation>
    </message>
    <message>
        <source>PASS  第 %1 台  %2全部写入成功（%3 秒）</source>
        <translation>PASS  no. %1  %2 all written (%3 s)</translation>
    </message>
    <message>
        <source>FAIL  第 %1 台  %2未全部写入：%3（%4 秒）</source>
        <translation>FAIL  no. %1  %2 not all written: %3 (%4 s)</translation>
    </message>
    <message>
        <source>（%1/%2）正在询问 %3 …</source>
        <translation>(%1/%2) asking %3 ...</translation>
    </message>
    <message>
        <source>用 --port 指定正确的串口（COM1-COM6 或设备路径，例如 /dev/ttyUSB0），或用 gsmalarmctl ports --set COMn 设备路径 修改COM口对应的设备</source>
        <translation>give the right port with --port (COM1-COM6 or a device path such as /dev/ttyUSB0), or change where a COM port leads with gsmalarmctl ports --set COMn PATH</translation>
    </message>
    <message>
        <source>在“版本查询”页选择正确的COM口</source>
        <translation>choose the right COM port on page &quot;Identity&quot;</translation>
    </message>
    <message>
        <source>没有指定串口。请%1。</source>
        <translation>No port given. Please %1.</translation>
    </message>
    <message>
        <source>找不到串口 %1。请检查串口电缆（或USB转串口线）是否已插好，并%2。</source>
        <translation>Serial port %1 not found. Check that the serial cable (or USB adapter) is plugged in, and %2.</translation>
    </message>
    <message>
        <source>串口 %1 正被其他程序 %2占用。请关闭该程序后再试。</source>
        <translation>Serial port %1 is held by another program, %2. Close that program and try again.</translation>
    </message>
    <message>
        <source>ModemManager 会自动探测GSM设备，可执行 sudo systemctl stop ModemManager 后再试。</source>
        <translation>ModemManager probes GSM devices by itself: run sudo systemctl stop ModemManager and try again.</translation>
    </message>
    <message>
        <source>串口 %1 正被其他程序占用（例如串口调试终端、另一个设置程序，或会自动探测GSM设备的 ModemManager）。请关闭占用该串口的程序后再试；若是 ModemManager，可执行 sudo systemctl stop ModemManager 。</source>
        <translation>Serial port %1 is held by another program (a serial terminal, another settings program, or ModemManager, which probes GSM devices). Close the program holding the port and try again; for ModemManager, run sudo systemctl stop ModemManager .</translation>
    </message>
    <message>
        <source>没有权限打开串口 %1。请检查该串口是否被禁用，或以管理员身份运行本程序。</source>
        <translation>No permission to open serial port %1. Check that the port is not disabled, or run this program as administrator.</translation>
    </message>
    <message>
        <source>没有权限打开串口 %1。请把当前用户加入 %2 组：在终端执行 sudo usermod -aG %2 $USER ，然后注销并重新登录。</source>
        <translation>No permission to open serial port %1. Add your user to the group %2: run sudo usermod -aG %2 $USER in a terminal, then log out and in again.</translation>
    </message>
    <message>
        <source>没有权限打开串口 %1。请把当前用户加入 dialout 组：在终端执行 sudo usermod -aG dialout $USER ，然后注销并重新登录。（有的发行版用别的组，如 Arch Linux 用 uucp 组：以 ls -lL %1 显示的组为准。）</source>
        <translation>No permission to open serial port %1. Add your user to the group dialout: run sudo usermod -aG dialout $USER in a terminal, then log out and in again. (Some distributions use another group, e.g. uucp on Arch Linux: ls -lL %1 shows which.)</translation>
    </message>
    <message>
        <source>%1 不是串口设备。请%2。</source>
        <translation>%1 is not a serial port. Please %2.</translation>
    </message>
    <message>
        <source>无法打开串口 %1。请检查串口电缆和COM口设置后再试。</source>
        <translation>Cannot open serial port %1. Check the serial cable and the COM port setting, then try again.</translation>
    </message>
    <message>
        <source>无法打开串口 %1（%2）。请检查串口电缆和COM口设置后再试。</source>
        <translation>Cannot open serial port %1 (%2). Check the serial cable and the COM port setting, then try again.</translation>
    </message>
    <message>
        <source>与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新查询。</source>
        <translation>The link to serial port %1 was lost (the device may have been unplugged). Check the serial cable and query again.</translation>
    </message>
    <message>
        <source>与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新写入本页设置。</source>
        <translation>The link to serial port %1 was lost (the device may have been unplugged). Check the serial cable and write this page again.</translation>
    </message>
    <message>
        <source>串口打开失败！</source>
        <translation>Cannot open the port!</translation>
    </message>
    <message>
        <source>串口连接中断！</source>
        <translation>Port connection lost!</translation>
    </message>
    <message>
        <source>设置内容有误！</source>
        <translation>Invalid setting!</translation>
    </message>
    <message>
        <source>写入设置失败！</source>
        <translation>Write failed!</translation>
    </message>
    <message>
        <source>读出版本失败！</source>
        <translation>Identity query failed!</translation>
    </message>
    <message>
        <source>3：串口设置错误，请在“版本查询”中重新设置COM口。</source>
        <translation>3: wrong port setting; choose the COM port again on page &quot;Identity&quot;.</translation>
    </message>
    <message>
        <source>3：串口设置错误，请%1。</source>
        <translation>3: wrong port setting; %1.</translation>
    </message>
    <message>
        <source>1：GSM报警器未起动成功（LED0不亮）。</source>
        <translation>1: the alarm has not started (LED0 off).</translation>
    </message>
    <message>
        <source>2：GSM报警器与计算机的串口电缆未连接好。</source>
        <translation>2: the serial cable between the alarm and the PC is not connected properly.</translation>
    </message>
    <message>
        <source>设置写入失败。你可能存在以下之一的错误：</source>
        <translation>Writing the settings failed. One of these is likely:</translation>
    </message>
    <message>
        <source>读出版本失败。你可能存在以下之一的错误：</source>
        <translation>Reading the identity failed. One of these is likely:</translation>
    </message>
    <message>
        <source>写入成功，设备已应答。</source>
        <translation>Written, the device answered.</translation>
    </message>
    <message>
        <source>写入失败：第%1帧（共%2帧）设备无应答。</source>
        <translation>Failed: no answer to frame %1 of %2.</translation>
    </message>
    <message>
        <source>写入失败：串口错误。</source>
        <translation>Failed: port error.</translation>
    </message>
    <message>
        <source>未写入：设置内容有误，没有发送任何数据。</source>
        <translation>Not written: invalid setting, nothing sent.</translation>
    </message>
    <message>
        <source>未写入：已停止。</source>
        <translation>Not written: stopped.</translation>
    </message>
    <message>
        <source>未写入：%1。</source>
        <translation>Not written: %1.</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>无应答</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>串口错误</source>
        <translation>port error</translation>
    </message>
    <message>
        <source>设置有误，未发送</source>
        <translation>invalid, not sent</translation>
    </message>
    <message>
        <source>未写入</source>
        <translation>not written</translation>
    </message>
    <message>
        <source>GSM报警器</source>
        <translation>GSM alarm</translation>
    </message>
    <message>
        <source> …</source>
        <translation> ...</translation>
    </message>
    <message>
        <source>型号 %1，IMEI %2</source>
        <translation>model %1, IMEI %2</translation>
    </message>
    <message>
        <source>收到的是发出的查询本身（环回插头或回显的线路），不是报警器。请%1，并检查串口电缆。</source>
        <translation>The query itself came back (loop-back plug or echoing line), not the alarm. Please %1, and check the serial cable.</translation>
    </message>
    <message>
        <source>回答的IMEI号是 %1，不是正确连接的报警器应答的 %2：串口或电缆接错了，或是别的设备。请%3，并检查串口电缆。</source>
        <translation>The IMEI answered is %1, not the %2 of a correctly connected alarm: wrong port or cable, or another device. Please %3, and check the serial cable.</translation>
    </message>
    <message>
        <source>收到的回答不是报警器的应答（%1 字节：%2）：别的设备或电缆不对。请%3，并检查串口电缆。</source>
        <translation>The answer is not the alarm&apos;s (%1 bytes: %2): another device or the wrong cable. Please %3, and check the serial cable.</translation>
    </message>
    <message>
        <source>设备无应答</source>
        <translation>no answer from the device</translation>
    </message>
    <message>
        <source>含有设置文件无法保存的字符 U+0000</source>
        <translation>holds the character U+0000, which a settings file cannot keep</translation>
    </message>
    <message>
        <source>含有无法保存的字符（不成对的代理码位）</source>
        <translation>holds characters that cannot be saved (unpaired surrogates)</translation>
    </message>
    <message>
        <source>太长（设置文件最多 %1 字节）</source>
        <translation>is too long (a settings file holds %1 bytes at most)</translation>
    </message>
    <message>
        <source>第%1行：%2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>……（后面的错误不再列出）</source>
        <translation>... (further errors not listed)</translation>
    </message>
    <message>
        <source>%1 是选项按钮，值只能是 &quot;True&quot;（选中）或 &quot;False&quot;（未选中），不能是 %2。</source>
        <translation>%1 is an option button: its value can only be &quot;True&quot; (chosen) or &quot;False&quot; (not chosen), not %2.</translation>
    </message>
    <message>
        <source>%1 是复选框，值只能是 &quot;0&quot;（不勾选）、&quot;1&quot;（勾选）或 &quot;2&quot;（灰色），不能是 %2。</source>
        <translation>%1 is a check box: its value can only be &quot;0&quot; (clear), &quot;1&quot; (ticked) or &quot;2&quot; (grey), not %2.</translation>
    </message>
    <message>
        <source>%1 是单行文字，不能含换行（\n 或 \r）。</source>
        <translation>%1 is a single line of text and cannot hold a line break (\n or \r).</translation>
    </message>
    <message>
        <source>%1 的文字%2。</source>
        <translation>The text of %1 %2.</translation>
    </message>
    <message>
        <source>值应写在双引号中</source>
        <translation>the value must be in double quotes</translation>
    </message>
    <message>
        <source>转义 \u 后面应为 {十六进制码位}，如 \u{0007}</source>
        <translation>the escape \u must be followed by {hex code point}, e.g. \u{0007}</translation>
    </message>
    <message>
        <source>不认识的转义 \%1（可用的有 \\ \&quot; \n \r \t \u{…}）</source>
        <translation>unknown escape \%1 (known: \\ \&quot; \n \r \t \u{...})</translation>
    </message>
    <message>
        <source>缺少右边的双引号</source>
        <translation>the closing double quote is missing</translation>
    </message>
    <message>
        <source>不是有效的 UTF-8 文字（档案须以 UTF-8 保存）。</source>
        <translation>not valid UTF-8 text (profiles must be saved as UTF-8).</translation>
    </message>
    <message>
        <source>应为 名称 = &quot;值&quot; 的形式。</source>
        <translation>expected the form name = &quot;value&quot;.</translation>
    </message>
    <message>
        <source>档案的第一项应是格式版本 format = %1；这不是设置档案，或已损坏。</source>
        <translation>the first entry of a profile must be the format version format = %1; this is no settings profile, or it is damaged.</translation>
    </message>
    <message>
        <source>格式版本应为正整数，而不是 “%1”。</source>
        <translation>the format version must be a positive whole number, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>格式版本只能写一次。</source>
        <translation>the format version may be given only once.</translation>
    </message>
    <message>
        <source>%1 的值有误：%2。</source>
        <translation>wrong value of %1: %2.</translation>
    </message>
    <message>
        <source>%1 的值在右引号之后还有多余的内容 “%2”。</source>
        <translation>the value of %1 has something more after its closing quote: &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>%1 重复出现（第%2行已经有它）。</source>
        <translation>%1 appears twice (already on line %2).</translation>
    </message>
    <message>
        <source>不认识的设置名称 “%1”。</source>
        <translation>unknown setting name &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>文件中没有格式版本行 format = %1：这不是设置档案。</source>
        <translation>the file has no format version line format = %1: this is no settings profile.</translation>
    </message>
    <message>
        <source>到文件末尾为止缺少 %1 项设置：%2%3。</source>
        <translation>the file ends without %1 settings: %2%3.</translation>
    </message>
    <message>
        <source> 等</source>
        <translation> and more</translation>
    </message>
    <message>
        <source>无法写入设置档案 %1：%2。</source>
        <translation>Cannot write the settings profile %1: %2.</translation>
    </message>
    <message>
        <source>没有导出任何设置。</source>
        <translation> No settings were exported.</translation>
    </message>
    <message>
        <source>已将 %1 项设置导出到 %2。</source>
        <translation>Settings exported to %2: %1.</translation>
    </message>
    <message>
        <source>设置未作任何改动。</source>
        <translation>No settings were changed.</translation>
    </message>
    <message>
        <source>%1 太大，不是设置档案。%2</source>
        <translation>%1 is too big to be a settings profile. %2</translation>
    </message>
    <message>
        <source>无法读取设置档案 %1：%2。%3</source>
        <translation>Cannot read the settings profile %1: %2. %3</translation>
    </message>
    <message>
        <source>设置档案 %1 有错误，%2
</source>
        <translation>The settings profile %1 has errors. %2
</translation>
    </message>
    <message>
        <source>无法使用设置文件夹 %1。%2</source>
        <translation>Cannot use the settings folder %1. %2</translation>
    </message>
    <message>
        <source>导入失败：%1。%2</source>
        <translation>Import failed: %1. %2</translation>
    </message>
    <message>
        <source>导入失败：设置 %1 未能写入（%2）。%3</source>
        <translation>Import failed: setting %1 could not be written (%2). %3</translation>
    </message>
    <message>
        <source>导入未能全部完成：有的设置文件暂时无法替换。程序下次启动时会完成这次导入；在此之前请不要写入设备。</source>
        <translation>The import is not complete: some settings files could not be replaced yet. The program completes the import at its next start; do not write to a device before then.</translation>
    </message>
    <message>
        <source>已从 %1 导入 %2 项设置。</source>
        <translation>Settings imported from %1: %2.</translation>
    </message>
    <message>
        <source>已从 %1 导入 %2 项设置（档案由 %3 版写出）。</source>
        <translation>Settings imported from %1 (profile written by version %3): %2.</translation>
    </message>
    <message>
        <source>
档案中的COM口设置（%1）属于导出它的电脑，没有导入：这台电脑的COM口设置保持不变。</source>
        <translation>
The profile&apos;s COM port settings (%1) belong to the PC that exported it and were not imported: this PC&apos;s COM port settings stay as they are.</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>找到报警器：型号 %1，IMEI号 %2</source>
        <translation>Alarm found: model %1, IMEI %2</translation>
    </message>
    <message>
        <source>回答的IMEI号是 %1，不是 %2：串口或电缆接错了，不选用</source>
        <translation>the IMEI answered is %1, not %2: wrong port or cable, not chosen</translation>
    </message>
    <message>
        <source>送回了查询本身（环回的插头或别的设备），不是报警器</source>
        <translation>sent the query back (loop-back plug or another device), not the alarm</translation>
    </message>
    <message>
        <source>有回答，但不是报警器的回答（%1 字节：%2）：别的设备或电缆不对，不选用</source>
        <translation>answered, but not as the alarm does (%1 bytes: %2): another device or the wrong cable, not chosen</translation>
    </message>
    <message>
        <source>没有回答</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>正被其他程序占用，未询问</source>
        <translation>held by another program, not asked</translation>
    </message>
    <message>
        <source>正被 %1 占用，未询问</source>
        <translation>held by %1, not asked</translation>
    </message>
    <message>
        <source>不存在（设备未接上），跳过</source>
        <translation>not there (device not connected), skipped</translation>
    </message>
    <message>
        <source>没有使用权限，跳过</source>
        <translation>no permission, skipped</translation>
    </message>
    <message>
        <source>没有使用权限（需加入 %1 组），跳过</source>
        <translation>no permission (join group %1), skipped</translation>
    </message>
    <message>
        <source>无法打开，跳过</source>
        <translation>cannot be opened, skipped</translation>
    </message>
    <message>
        <source>无法打开（%1），跳过</source>
        <translation>cannot be opened (%1), skipped</translation>
    </message>
    <message>
        <source>询问时连接中断（设备被拔出？）</source>
        <translation>link lost while asking (device unplugged?)</translation>
    </message>
    <message>
        <source>无法写入记录文件 %1：%2。</source>
        <translation>Cannot write the log file %1: %2.</translation>
    </message>
    <message>
        <source>页码范围 “%1” 有误</source>
        <translation>wrong page range &quot;%1&quot;</translation>
    </message>
    <message>
        <source>没有可写入的第 “%1” 页（可用：2-9、ring）</source>
        <translation>no writable page &quot;%1&quot; (there are 2-9 and ring)</translation>
    </message>
    <message>
        <source>第 %1 页写了两次</source>
        <translation>page %1 given twice</translation>
    </message>
    <message>
        <source>无法读取记录文件 %1：%2。</source>
        <translation>Cannot read the log file %1: %2.</translation>
    </message>
    <message>
        <source>记录文件 %1 不是这一版本的生产记录（第一行应为 “%2”）。请换一个新的记录文件。</source>
        <translation>The log file %1 is not a production log of this version (its first line should be &quot;%2&quot;). Use a new log file.</translation>
    </message>
    <message>
        <source>记录文件 %1 中的设备编号已到最大值 %2，无法继续编号。请换一个新的记录文件。</source>
        <translation>The device numbers in the log file %1 have reached their maximum %2. Use a new log file.</translation>
    </message>
    <message>
        <source>%1 上的设备应答的IMEI是 %2，不是 %3：串口或电缆接错了，没有写入。</source>
        <translation>The device on %1 answered the IMEI %2, not %3: wrong port or cable, nothing written.</translation>
    </message>
    <message>
        <source>收到的是发出的查询本身（回声：环回插头或回显的线路）</source>
        <translation>the query itself came back (echo: loop-back plug or echoing line)</translation>
    </message>
    <message>
        <source>收到的 16 字节不是IMEI应答</source>
        <translation>the 16 bytes received are no IMEI reply</translation>
    </message>
    <message>
        <source>收到的不是设备的 16 字节身份应答（可能是别的设备或线路噪声）</source>
        <translation>what came back is not the device&apos;s 16-byte identity reply (another device or line noise?)</translation>
    </message>
    <message>
        <source>%1 上没有设备：%2。请检查串口选择和电缆。</source>
        <translation>No device on %1: %2. Check the port choice and the cable.</translation>
    </message>
    <message>
        <source>这台设备没有写入，生产线已停止。</source>
        <translation> This device was not written; the production line stopped.</translation>
    </message>
    <message>
        <source>写入第 %1 台设备时，设置被另一个程序改动了（例如导入了设置档案）：这台设备用的是开始写入时的设置，下一台设备起使用新的设置。</source>
        <translation>While device no. %1 was being written, another program changed the settings (e.g. a profile imported): this device got the settings from the start of its write; the next device gets the new settings.</translation>
    </message>
    <message>
        <source>第 %1 台设备（IMEI %2）没有记入，生产线已停止。</source>
        <translation> Device no. %1 (IMEI %2) was not recorded; the production line stopped.</translation>
    </message>
    <message>
        <source>记录文件 %1 已不在，已重新建立（含表头）；之前的记录不在新文件中。</source>
        <translation>The log file %1 was gone and has been made again (with its header); earlier records are not in the new file.</translation>
    </message>
    <message>
        <source>%1第 %2 台设备（IMEI %3）没有记入生产记录，生产线已停止。</source>
        <translation>%1 Device no. %2 (IMEI %3) was not entered in the production record; the production line stopped.</translation>
    </message>
    <message>
        <source>串口出错，已停止</source>
        <translation>port error, stopped</translation>
    </message>
    <message>
        <source>空格</source>
        <translation>space</translation>
    </message>
    <message>
        <source>制表符</source>
        <translation>tab</translation>
    </message>
    <message>
        <source>换行</source>
        <translation>line break</translation>
    </message>
    <message>
        <source>“</source>
        <translation>&quot;</translation>
    </message>
    <message>
        <source>”</source>
        <translation>&quot;</translation>
    </message>
    <message>
        <source>第一页      第二页        第三页        第四页       第五页       第六页       第七页       第八页        第九页</source>
        <translation>Page 1          Page 2              Page 3            Page 4           Page 5          Page 6          Page 7          Page 8            Page 9</translation>
    </message>
    <message>
        <source>〈1〉	先放入SIM卡，给GSM报警器上电，等LED0发光管亮，表示起动成功，在LED0没亮之前，无法设置GSM报警器。起动成功后，再把串口电缆线的一头插到计算机后面的COM1或COM2串口插座上，另一头插到GSM报警器的RS232设置串口插座上。当串口电缆插入计算机后面的COM1串口插座时，在“计算机串口设置”中就必须也选中COM1单选框；如果插入的是COM2串口插座，则必须选中COM2单选框。否则会出现串口通讯错误。<byte value="xd"/>
〈2〉	点击“立即查询本机版本”按钮，就能读出本机的型号和本机IMEI号。                                      〈3〉	“写入2-7页设置”按钮是在大批量生产时，能把2-7页设置内容一起全写入GSM报警器。                        〈4〉如果用户想使用笔记本电脑来设置GSM报警器，就必须另购一根USB转RS232串口电缆线(各地电脑市场都有销售)。</source>
        <translation>&lt;1&gt;	Insert the SIM card and power the alarm; wait for LED0 to light up (started). Before that the alarm cannot be set up. Then plug the serial cable into COM1 or COM2 at the back of the PC and into the alarm&apos;s RS232 settings port, and choose the same COM option under &quot;COM port&quot;, or the link fails.<byte value="xd"/>
&lt;2&gt;	The query button reads the alarm&apos;s model and IMEI.
&lt;3&gt;	&quot;Write pages 2-7&quot; writes pages 2-7 in one go, for large batches.
&lt;4&gt;	From a laptop, use a USB to RS232 serial cable (sold in computer shops).</translation>
    </message>
    <message>
        <source>第1页 版本查询</source>
        <translation>Page 1 Identity</translation>
    </message>
    <message>
        <source>计算机串口设置：</source>
        <translation>COM port:</translation>
    </message>
    <message>
        <source>本机型号：</source>
        <translation>Model:</translation>
    </message>
    <message>
        <source>本机IMEI号：</source>
        <translation>IMEI:</translation>
    </message>
    <message>
        <source>立即查询本机型号、IMEI号以便确定串口连接正确</source>
        <translation>Query model and IMEI now to check the port</translation>
    </message>
    <message>
        <source>读出的IMEI号为123456789055559999表明串口连接正确，如果读出不同的IEMI号或出现错误提示框，说明GSM报警器和电脑串口没连接。通常读出不同的IEMI号，是上面的串口设置不对。</source>
        <translation>An IMEI of 123456789055559999 means the port is connected correctly. Another IMEI or an error message means the alarm and the PC are not connected; another IMEI usually means the wrong COM port above.</translation>
    </message>
    <message>
        <source>写入2-7页设置</source>
        <translation>Write pages 2-7</translation>
    </message>
    <message>
        <source>短信遥控号码%1</source>
        <translation>SMS control number %1</translation>
    </message>
    <message>
        <source>1-8路继电器全开：</source>
        <translation>All relays 1-8 on:</translation>
    </message>
    <message>
        <source>1-8路继电器全关：</source>
        <translation>All relays 1-8 off:</translation>
    </message>
    <message>
        <source>第一路继电器打开：</source>
        <translation>Relay 1 on:</translation>
    </message>
    <message>
        <source>第一路继电器关闭：</source>
        <translation>Relay 1 off:</translation>
    </message>
    <message>
        <source>第二路继电器打开：</source>
        <translation>Relay 2 on:</translation>
    </message>
    <message>
        <source>第二路继电器关闭：</source>
        <translation>Relay 2 off:</translation>
    </message>
    <message>
        <source>第三路继电器打开：</source>
        <translation>Relay 3 on:</translation>
    </message>
    <message>
        <source>第三路继电器关闭：</source>
        <translation>Relay 3 off:</translation>
    </message>
    <message>
        <source>第四路继电器打开：</source>
        <translation>Relay 4 on:</translation>
    </message>
    <message>
        <source>第四路继电器关闭：</source>
        <translation>Relay 4 off:</translation>
    </message>
    <message>
        <source>第五路继电器打开：</source>
        <translation>Relay 5 on:</translation>
    </message>
    <message>
        <source>第五路继电器关闭：</source>
        <translation>Relay 5 off:</translation>
    </message>
    <message>
        <source>第六路继电器打开：</source>
        <translation>Relay 6 on:</translation>
    </message>
    <message>
        <source>第六路继电器关闭：</source>
        <translation>Relay 6 off:</translation>
    </message>
    <message>
        <source>第七路继电器打开：</source>
        <translation>Relay 7 on:</translation>
    </message>
    <message>
        <source>第七路继电器关闭：</source>
        <translation>Relay 7 off:</translation>
    </message>
    <message>
        <source>第八路继电器打开：</source>
        <translation>Relay 8 on:</translation>
    </message>
    <message>
        <source>第八路继电器关闭：</source>
        <translation>Relay 8 off:</translation>
    </message>
    <message>
        <source>第2页 短信遥控设置</source>
        <translation>Page 2 SMS control</translation>
    </message>
    <message>
        <source>八路继电器状态查询：  状态查询</source>
        <translation>Relay status query:  状态查询</translation>
    </message>
    <message>
        <source>遥控结果查询：  ？</source>
        <translation>Result query:  ？</translation>
    </message>
    <message>
        <source>请求监听：  用XXXXXXXXXXX监听</source>
        <translation>Listen in:  用XXXXXXXXXXX监听</translation>
    </message>
    <message>
        <source>本页内容输入完成后，按“立即写入本页设置”按钮，写入GSM报警器。需要本页帮助，请点击帮助按钮。</source>
        <translation>Fill in this page and press &quot;Write this page&quot; to write it to the alarm. For help, press Help.</translation>
    </message>
    <message>
        <source>帮 助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>使用小技巧：手机都有常用短语存储功能。我们可以把本页写入GSM报警器的短信遥控指令，作为18条常用短语储存在手机里。当遥控时，把相对应的短语提取出来，就能减少输入操作。</source>
        <translation>Tip: phones can store common phrases. Store the 18 SMS commands of this page on your phone as phrases, and pick the one you need when switching, to save typing.</translation>
    </message>
    <message>
        <source>本页的短信指令，所有手机号码或网络号码发来，都有效。</source>
        <translation>Valid from every phone or network number.</translation>
    </message>
    <message>
        <source>本页的短信指令，只有以下1-6个手机和12个报警号码发送来，才有效。</source>
        <translation>Valid only from the 1-6 phones below and the 12 alarm numbers.</translation>
    </message>
    <message>
        <source>注意！</source>
        <translation>Note!</translation>
    </message>
    <message>
        <source>手机号码前不能加“0”。</source>
        <translation>No &quot;0&quot; in front of a mobile number.</translation>
    </message>
    <message>
        <source>立即写入本页设置</source>
        <translation>Write this page</translation>
    </message>
    <message>
        <source>DTMF遥控又叫通话遥控。当用电话拨打GSM报警器，听到4-5声回铃声后，GSM报警器将自动摘机，进入通话状态。我们可以在拔打的电话键盘上按“数字键  +  ＊字键或#字键”的指令格式，达到遥控8路继电器和窃听功能。指令格式的组合详见本页左边，这些指令是固定格式，不能修改。 <byte value="xd"/>
本页右下角，是DTMF遥控电话号码过滤器。当选择“禁止DTMF拔号遥控”时，将DTMF遥控功能从GSM报警器上禁止掉。“报警设置（1）”中的被列入拨号报警的电话，在摘机后，也允许DTMF遥控，并且这些报警电话号码，不受以下的过滤器过滤。<byte value="xd"/>
</source>
        <translation>DTMF control is control during a call. Call the alarm; after 4-5 rings it answers. Then key in &quot;digit + * or #&quot; on the phone&apos;s keypad to switch the 8 relays or to listen in. The commands are listed on the left of this page; they are fixed. <byte value="xd"/>
The bottom right of this page is the DTMF caller filter. &quot;DTMF control off&quot; turns DTMF control off in the alarm. The call alarm numbers of &quot;Alarms 1&quot; may also use DTMF control once the call is answered, and the filter below does not apply to them.<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>1-8路继电器全开： 9*</source>
        <translation>All relays 1-8 on: 9*</translation>
    </message>
    <message>
        <source>1-8路继电器全关： 9#</source>
        <translation>All relays 1-8 off: 9#</translation>
    </message>
    <message>
        <source>第一路继电器打开： 1*</source>
        <translation>Relay 1 on: 1*</translation>
    </message>
    <message>
        <source>第一路继电器关闭： 1#</source>
        <translation>Relay 1 off: 1#</translation>
    </message>
    <message>
        <source>第二路继电器打开： 2*</source>
        <translation>Relay 2 on: 2*</translation>
    </message>
    <message>
        <source>第二路继电器关闭： 2#</source>
        <translation>Relay 2 off: 2#</translation>
    </message>
    <message>
        <source>第三路继电器打开： 3*</source>
        <translation>Relay 3 on: 3*</translation>
    </message>
    <message>
        <source>第三路继电器关闭： 3#</source>
        <translation>Relay 3 off: 3#</translation>
    </message>
    <message>
        <source>第四路继电器打开： 4*</source>
        <translation>Relay 4 on: 4*</translation>
    </message>
    <message>
        <source>第四路继电器关闭： 4#</source>
        <translation>Relay 4 off: 4#</translation>
    </message>
    <message>
        <source>第五路继电器打开： 5*</source>
        <translation>Relay 5 on: 5*</translation>
    </message>
    <message>
        <source>第五路继电器关闭： 5#</source>
        <translation>Relay 5 off: 5#</translation>
    </message>
    <message>
        <source>第六路继电器打开： 6*</source>
        <translation>Relay 6 on: 6*</translation>
    </message>
    <message>
        <source>第六路继电器关闭： 6#</source>
        <translation>Relay 6 off: 6#</translation>
    </message>
    <message>
        <source>第七路继电器打开： 7*</source>
        <translation>Relay 7 on: 7*</translation>
    </message>
    <message>
        <source>第七路继电器关闭： 7#</source>
        <translation>Relay 7 off: 7#</translation>
    </message>
    <message>
        <source>第八路继电器打开： 8*</source>
        <translation>Relay 8 on: 8*</translation>
    </message>
    <message>
        <source>第八路继电器关闭： 8#</source>
        <translation>Relay 8 off: 8#</translation>
    </message>
    <message>
        <source>DTMF遥控号码%1</source>
        <translation>DTMF control number %1</translation>
    </message>
    <message>
        <source>第3页 DTMF遥控设置</source>
        <translation>Page 3 DTMF control</translation>
    </message>
    <message>
        <source>禁止DTMF拨号遥控。</source>
        <translation>DTMF control off.</translation>
    </message>
    <message>
        <source>左边的拨号遥控指令，所有电话打来，都能遥控。</source>
        <translation>The keypad commands on the left work from every caller.</translation>
    </message>
    <message>
        <source>左边的拨号遥控指令，只有以下1-6个电话和12个报警号码打来，才能遥控。（选中此项，必须开通来电显示。）</source>
        <translation>The keypad commands on the left work only from the 1-6 phones below and the 12 alarm numbers. (Needs caller ID.)</translation>
    </message>
    <message>
        <source>注意！                手机号码前不能加“0”。</source>
        <translation>Note! No &quot;0&quot; in front of a mobile number.</translation>
    </message>
    <message>
        <source>振铃遥控号码%1</source>
        <translation>Ring control number %1</translation>
    </message>
    <message>
        <source>第4页 振铃遥控设置</source>
        <translation>Page 4 Ring control</translation>
    </message>
    <message>
        <source>第八路继电器可以用来电振铃进行遥控。具体操作：先用另一部电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，就能使第八路继电器的状态改变一次。（原来打开的，将关闭；原来关闭的，将打开。） 如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，第八路继电器状态保持不变。                                        振铃遥控的优点是，通话双方无须消耗话费，就能达到遥控的目的。适用于遥控经常打开、关闭的电器或设备。例如：本机作为汽车、居室防盗报警器时，可以利用随身携带的手机向GSM报警器拨号，通过振铃遥控来遥控“进入报警状态”和“解除报警状态”。这样就不必要在用户的钥匙上，再挂一个遥控发射机了。                                   左边的三个单选框是用来过滤其它非法的电话，以防振铃遥控被非法来电控制。它能大大增加系统的保密性和安全性。例如：用振铃遥控来开启或关闭电磁门锁，只要在左边的第三个单选框中输入你的手机号，就能达到只有你的手机才能开门锁，其它非法电话将无法开门锁。         如果选择左边的第一个单选框，将禁止一切来电的振铃遥控。 如果选择左边的第二个单选框，将允许一切来电的振铃遥控。 如果选择左边的第三个单选框，只允许下面1-6个电话才能振铃遥控。</source>
        <translation>Relay 8 can be switched by ringing. Call the alarm from another phone, let it ring 1-2 times, then hang up: relay 8 changes over once (on becomes off, off becomes on). After 4-5 rings, hung up or not, the ring counts as given up and relay 8 stays as it is.
Ring control costs neither caller anything, and suits devices that are switched on and off often, e.g. to arm and disarm a car or home alarm from your mobile, with no remote control on your key ring.
The three options on the left filter out other callers, so that nobody else can switch the relay. For example, to open or close an electric door lock, enter your mobile number under the third option: only your phone opens the lock.
The first option turns ring control off for every caller; the second allows it for every caller; the third allows it only for the 1-6 phones below.</translation>
    </message>
    <message>
        <source>需要设置1-7路继电器的振铃遥控功能，请点击左边“设置其它继电器的振铃遥控”按钮，点击后将出现一个新界面。第1-7路继电器的振铃遥控方式，与第8路继电器完全不同。第8路继电器的振铃遥控采用翻转型，每一次遥控需记住上一次的遥控状态。而1-7路继电器的振铃遥控，采用两个不同的来电显示号码，分别控制继电器的开、关。也就是说，你只要用两部不同的电话拨打，其中一个电话只能打开继电器；另一个电话只能关闭继电器，你只要选择不同的电话拨打，就能控制某路继电器的开关。</source>
        <translation>To set up ring control of relays 1-7, press &quot;Ring control of other relays&quot; on the left; a new window opens. Relays 1-7 work differently from relay 8: relay 8 changes over at each call, while each of relays 1-7 has caller numbers that switch it on and others that switch it off. Call from one phone to switch a relay on and from another to switch it off.</translation>
    </message>
    <message>
        <source>选中此项，当有来电时将从串口以9600BIT/S，8，N，1输出来电显示号码。用这个功能，用户可以通过串口外接单片机，扩展更多路的振铃遥控，也可实现门禁开锁身份记录系统。（我们的振铃遥控，就是通过模块内部先监测到来电显示号码，再监测出现号码到出现挂机信号G之间的时间，来决定是否执行遥控。一般超过5秒放弃振铃遥控。）</source>
        <translation>When ticked, each incoming caller&apos;s number is sent out on the serial port at 9600 bit/s, 8, N, 1. With it, a microcontroller on the serial port can add more ring-controlled channels, or keep a log of who opened a door. (Ring control itself measures the time from the caller ID to the hang-up signal G; after more than 5 s the ring counts as given up.)</translation>
    </message>
    <message>
        <source>GSM报警器收到短信和电话后，都将发出振铃音。如果你不希望发出振铃音，请选中左下角的“关闭本机的振铃声响”，将把振铃音关掉。       （注意！Z型模块一旦关闭本机的振铃声响，将无法再恢复。其它型号模快可以反复关闭打开。）</source>
        <translation>The alarm rings when an SMS or a call comes in. If you do not want that, tick &quot;Ring tone off&quot; at the bottom left.
(Note: on the Z model the ring tone cannot be turned on again once it is off; the other models can turn it off and on.)</translation>
    </message>
    <message>
        <source>禁止第八路继电器振铃遥控； 允许Y型模块用以下6个电话和12个报警号码振铃拍照。</source>
        <translation>Relay 8 ring control off; the Y model takes photos on rings from the 6 phones below and the 12 alarm numbers.</translation>
    </message>
    <message>
        <source>所有电话打进，都能对第八路继电器振铃遥控；禁止Y型模块振铃拍照。</source>
        <translation>Every caller can switch relay 8 by ringing; Y model photos off.</translation>
    </message>
    <message>
        <source>只有以下6个电话和12个报警号码打进，才能对第八路继电器振铃遥控；禁止Y型模块振铃拍照。</source>
        <translation>Only the 6 phones below and the 12 alarm numbers can switch relay 8 by ringing; Y model photos off.</translation>
    </message>
    <message>
        <source>注意！手机号码前不能加“0”。</source>
        <translation>Note! No &quot;0&quot; in front of a mobile number.</translation>
    </message>
    <message>
        <source>设置其它继电器的振铃遥控</source>
        <translation>Ring control of other relays</translation>
    </message>
    <message>
        <source>当有来电时，先从串口以ASCII码的格式输出来电显示号码。最后挂机时输出G；摘机时输出K。</source>
        <translation>On an incoming call, send the caller&apos;s number on the serial port as ASCII; G on hang-up, K on answer.</translation>
    </message>
    <message>
        <source>串口输出来电显示号码</source>
        <translation>Caller number on serial port</translation>
    </message>
    <message>
        <source>关闭本机的振铃声响。</source>
        <translation>Ring tone off.</translation>
    </message>
    <message>
        <source>关闭本机的振铃声响</source>
        <translation>Ring tone off</translation>
    </message>
    <message>
        <source>本页的功能是设置每一路继电器的输出状态形式。如果某路继电器被选中前面的“开关状态输出”，当用指令打开此路继电器后，继电器将始终保持打开状态，直到下一次指令关闭此路继电器后才关闭。如果选中后面的“打开后自动延时X秒后关闭”，当用指令打开此路继电器后，继电器将保持打开状态 X秒，X秒后自动关闭此路继电器。X的范围可在：1-65536秒之间由用户自己设定。                 前者“开关状态输出”可用于控制一些常开或常关的电器；后者可用于控制一段时间后需自动关闭的电器，比如：控制远处的抽水机工作，10分钟后自动关闭。后者还可用于控制按键或触发某种功能，比如：要遥控按下数字键1，先发指令使此键接通，再让它自动延时1秒后断开，就能达到遥控按键。</source>
        <translation>This page sets how each relay&apos;s output works. With &quot;On/off&quot; a relay switched on stays on until a command switches it off. With &quot;Timed&quot; a relay switched on stays on for X seconds and then switches off by itself; X is 1-65536 seconds, as you set it.
&quot;On/off&quot; suits devices that are kept on or off; &quot;Timed&quot; suits devices that must switch off after a while, e.g. a pump that stops after 10 minutes, or a key press: switch the key&apos;s contact on and let it open again after 1 second.</translation>
    </message>
    <message>
        <source>开关状态输出</source>
        <translation>On/off</translation>
    </message>
    <message>
        <source>打开后自动延时</source>
        <translation>Timed: off after</translation>
    </message>
    <message>
        <source>秒后关闭</source>
        <translation>s</translation>
    </message>
    <message>
        <source>输出设置</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>第5页 输出设置</source>
        <translation>Page 5 Outputs</translation>
    </message>
    <message>
        <source>（1）本页是GSM报警器短信数传设置。GSM报警器有一个RS232串口和一个TTL串口，这两个串口在内部其实合成为同一个串口，如果是计算机，则接RS232串口；如果是单片机，则接TTL串口。串口格式：9600比特/秒，N，8，1  。计算机或单片机通过串口向GSM报警器传递数据，并以停顿≥0.1S作为数据传递结束。当GSM报警器收到数据后，打包成短消息发往本页左边的默认目的（接收数据方）手机号。如果对方也是一套GSM报警器，就能把短消息解包，还原成原始数据，从串口输出给计算机或单片机。这就是短信数据功能。一套GSM报警器就具有半双工数据发送和数据接收功能。在发送数据时，如果在数据前面以ASCII码“#×××××××××××#”的形式，加上一个电话号码，数据将不发给左边的默认手机号，而直接发给×××××××××××。<byte value="xd"/>
<byte value="xd"/>
（2）当GSM报警器收到一条短信数据后，把它还原成原始数据，从串口输出给计算机或单片机。左边的下框中的第一个复选框，是把发送方的手机号以“#×××××××××××#”放在数据前面，一起向串口输出。在GPS定位系统中，监控中心可以通过这个号码，从数据库中查找出一一对应的某辆车牌号码，以辩别数据的来源。<byte value="xd"/>（3）GSM报警器发送一次短信，只能传输140个字节的数据。因此要特别注意每次发送的数据量。</source>
        <translation>(1) This page sets up SMS data. The alarm has an RS232 port and a TTL port, one port inside: connect a PC to RS232, a microcontroller to TTL. Format: 9600 bit/s, N, 8, 1. Data sent to the alarm on the port ends with a pause of 0.1 s or more; the alarm packs it into an SMS to the default number on the left. An alarm at the other end unpacks the SMS and sends the data out on its port. So a pair of alarms sends and receives data, half-duplex. To send to another number, put it in front of the data as ASCII &quot;#×××××××××××#&quot;.<byte value="xd"/>
<byte value="xd"/>
(2) An alarm that receives an SMS of data sends the data out on its serial port. The first check box in the lower box on the left puts the sender&apos;s number in front of it as &quot;#×××××××××××#&quot;; in a GPS tracking system the control centre finds the vehicle by that number.<byte value="xd"/>(3) One SMS carries 140 bytes of data at most, so watch how much you send at a time.</translation>
    </message>
    <message>
        <source>第6页 短信数传设置</source>
        <translation>Page 6 SMS data</translation>
    </message>
    <message>
        <source>通过本机发送短信数据设置</source>
        <translation>Sending data by SMS</translation>
    </message>
    <message>
        <source>通过本机短消息来发送数据时，默认的目的（接收数据方）手机号：</source>
        <translation>Default number that data sent by SMS goes to:</translation>
    </message>
    <message>
        <source>默认的目的手机号</source>
        <translation>Default number</translation>
    </message>
    <message>
        <source>本机发送短信数据时，当接收数据方接收数据成功后，本机自动通过串口向外发一个确认信号（十六进制）“0D”。</source>
        <translation>When the receiver has the data, send a confirmation &quot;0D&quot; (hex) out on the serial port.</translation>
    </message>
    <message>
        <source>不需要发确认信号。</source>
        <translation>No confirmation.</translation>
    </message>
    <message>
        <source>本机接收短信数据设置</source>
        <translation>Receiving data by SMS</translation>
    </message>
    <message>
        <source>本机收到短信数据时，把发送方的手机号以ASCII码“#XXXXXXXXXXX#”的形式，放到数据的前面，再通过串口向外输出。</source>
        <translation>Put the sender&apos;s number in front of the data as ASCII &quot;#XXXXXXXXXXX#&quot;, then send it out on the serial port.</translation>
    </message>
    <message>
        <source>本机收到短信数据时，把收到短信的时间以“#XXXXXXXXXXX#”的形式，放到数据的后面，再通过串口向外输出。</source>
        <translation>Put the time the SMS came in after the data as &quot;#XXXXXXXXXXX#&quot;, then send it out on the serial port.</translation>
    </message>
    <message>
        <source>使用上面的四个字作为安全密语，用户不用电脑，直接用手机发送短信，就能改写GSM报警器中“报警设置（1）”、“报警设置（2）”和“短信数传设置”的参数。安全密语可以是任意汉字，但必须正好是四个字，多于或少于四个字都无效。也可以用字母或数字，但少数手机发送纯字母、数字的短信时采用英文编码，GSM报警器无法识别，所以四个字中最好至少有一个汉字。空中改写设置的方法，详见光盘中的用户说明书。</source>
        <translation>With these four characters as the passphrase, you can change the settings of &quot;Alarms 1&quot;, &quot;Alarms 2&quot; and &quot;SMS data&quot; in the alarm by SMS from your phone, without a PC. The passphrase must be exactly four characters, any Chinese characters; letters or digits work too, but some phones send pure letters and digits in an encoding the alarm cannot read, so best include at least one Chinese character. The user manual on the CD explains changing settings over the air.</translation>
    </message>
    <message>
        <source>防盗短信报警号码</source>
        <translation>SMS alarm numbers</translation>
    </message>
    <message>
        <source>所有防区报警时，都向以下1-6个用户手机或小灵通发送报警短信</source>
        <translation>Any zone&apos;s alarm: SMS to the 1-6 phones below</translation>
    </message>
    <message>
        <source>短信报警号码%1</source>
        <translation>SMS alarm number %1</translation>
    </message>
    <message>
        <source>防盗拨号报警号码</source>
        <translation>Call alarm numbers</translation>
    </message>
    <message>
        <source>所有防区报警时，都向以下1-6个用户手机或小灵通拨号报警</source>
        <translation>Any zone&apos;s alarm: call the 1-6 phones below</translation>
    </message>
    <message>
        <source>拨号报警号码%1</source>
        <translation>Call alarm number %1</translation>
    </message>
    <message>
        <source>报警方式选择</source>
        <translation>How to alarm</translation>
    </message>
    <message>
        <source>所有防区报警时，只发短消息，不拨打电话。</source>
        <translation>All zones: SMS only, no calls.</translation>
    </message>
    <message>
        <source>12管脚报警时，只拨打电话，不发短消息。其它防区报警时，只发短消息，不拨打电话。</source>
        <translation>Pin 12: calls only, no SMS. Other zones: SMS only, no calls.</translation>
    </message>
    <message>
        <source>所有防区报警时，既发短消息，又拨打电话。</source>
        <translation>All zones: SMS and calls.</translation>
    </message>
    <message>
        <source>报警声音设置</source>
        <translation>Alarm sound</translation>
    </message>
    <message>
        <source>所有防区报警时，吸合第1路继电器驱动外接高响度报警喇叭发出报警声音。此外，设防/解防状态变换时会有短音提示。</source>
        <translation>On any zone&apos;s alarm, relay 1 switches on to drive a loud external horn. Arming and disarming also give a short beep.</translation>
    </message>
    <message>
        <source>报警喇叭</source>
        <translation>Alarm horn</translation>
    </message>
    <message>
        <source>有线报警防区设置</source>
        <translation>Wired alarm zone</translation>
    </message>
    <message>
        <source>GSM报警器的12管脚有线报警传感器被触发时，需发送的短消息报警内容（最多60个汉字）：</source>
        <translation>SMS to send when the wired sensor on pin 12 is triggered (60 characters at most):</translation>
    </message>
    <message>
        <source>12脚报警短信内容</source>
        <translation>Pin 12 alarm SMS</translation>
    </message>
    <message>
        <source>免电脑空中改写设置的安全密语：</source>
        <translation>Passphrase for changing settings over the air without a PC:</translation>
    </message>
    <message>
        <source>安全密语</source>
        <translation>Passphrase</translation>
    </message>
    <message>
        <source>第7页 报警设置 1</source>
        <translation>Page 7 Alarms 1</translation>
    </message>
    <message>
        <source>无线报警防区设置</source>
        <translation>Wireless alarm zones</translation>
    </message>
    <message>
        <source>防抢紧急求救按钮设置</source>
        <translation>Panic buttons</translation>
    </message>
    <message>
        <source>18管脚、19管脚有线短信报警内容</source>
        <translation>Wired SMS texts of pins 18 and 19</translation>
    </message>
    <message>
        <source>按下19管脚有线紧急按钮或11号无线紧急按钮，可以发送以下两组求救短信给特定的两个手机号码：</source>
        <translation>The wired panic button on pin 19 or wireless panic button 11 sends these two SMS to two set numbers:</translation>
    </message>
    <message>
        <source>发送到</source>
        <translation>Send to</translation>
    </message>
    <message>
        <source>第%1组求救短信的接收手机号</source>
        <translation>Number for panic SMS %1</translation>
    </message>
    <message>
        <source>帮助：</source>
        <translation>Help:</translation>
    </message>
    <message>
        <source>每条报警短信内容，不能超过20个汉字或字符。</source>
        <translation>An alarm SMS holds 20 characters at most.</translation>
    </message>
    <message>
        <source>第8页 报警设置 2</source>
        <translation>Page 8 Alarms 2</translation>
    </message>
    <message>
        <source>帧序号</source>
        <translation>frame number</translation>
    </message>
    <message>
        <source>已设定量程的电压通道（01 为 U1，02 为 U2 … 80 为 U8）</source>
        <translation>voltage channels with a set range (01 for U1, 02 for U2 ... 80 for U8)</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>第%1个上下限超限短信报警号码</source>
        <translation>Out-of-range SMS number %1</translation>
    </message>
    <message>
        <source>%1地址</source>
        <translation>%1 adr</translation>
    </message>
    <message>
        <source>%1下限报警值%1上限报警值</source>
        <translation>%1 low alarm
%1 high alarm</translation>
    </message>
    <message>
        <source>%1下限报警值</source>
        <translation>%1 low alarm</translation>
    </message>
    <message>
        <source>%1上限报警值</source>
        <translation>%1 high alarm</translation>
    </message>
    <message>
        <source>%1下限报警时打开</source>
        <translation>%1 low: relay</translation>
    </message>
    <message>
        <source>%1上限报警时打开</source>
        <translation>%1 high: relay</translation>
    </message>
    <message>
        <source>上下限超限短信报警号码</source>
        <translation>Out-of-range SMS numbers</translation>
    </message>
    <message>
        <source>本页是对GSM报警器外接的测量A/D转换板参数设置。增配了A/D转换板可以短信遥测13路温度、湿度、压力、流量、电压、电流等物理量。并具有上下限超限短信报警。</source>
        <translation>This page sets up the A/D measuring board connected to the alarm. With the board the alarm reports 13 channels of temperature, humidity, pressure, flow, voltage, current and the like by SMS, and sends an SMS when a value leaves its range.</translation>
    </message>
    <message>
        <source>第9页 A/D转换板设置</source>
        <translation>Page 9 A/D board</translation>
    </message>
    <message>
        <source>打开第一路继电器的来电号码</source>
        <translation>Relay 1 on, caller</translation>
    </message>
    <message>
        <source>关闭第一路继电器的来电号码</source>
        <translation>Relay 1 off, caller</translation>
    </message>
    <message>
        <source>打开第二路继电器的来电号码</source>
        <translation>Relay 2 on, caller</translation>
    </message>
    <message>
        <source>关闭第二路继电器的来电号码</source>
        <translation>Relay 2 off, caller</translation>
    </message>
    <message>
        <source>打开第三路继电器的来电号码</source>
        <translation>Relay 3 on, caller</translation>
    </message>
    <message>
        <source>关闭第三路继电器的来电号码</source>
        <translation>Relay 3 off, caller</translation>
    </message>
    <message>
        <source>打开第四路继电器的来电号码</source>
        <translation>Relay 4 on, caller</translation>
    </message>
    <message>
        <source>关闭第四路继电器的来电号码</source>
        <translation>Relay 4 off, caller</translation>
    </message>
    <message>
        <source>打开第五路继电器的来电号码</source>
        <translation>Relay 5 on, caller</translation>
    </message>
    <message>
        <source>关闭第五路继电器的来电号码</source>
        <translation>Relay 5 off, caller</translation>
    </message>
    <message>
        <source>打开第六路继电器的来电号码</source>
        <translation>Relay 6 on, caller</translation>
    </message>
    <message>
        <source>关闭第六路继电器的来电号码</source>
        <translation>Relay 6 off, caller</translation>
    </message>
    <message>
        <source>打开第七路继电器的来电号码%1</source>
        <translation>Relay 7 on, caller %1</translation>
    </message>
    <message>
        <source>关闭第七路继电器的来电号码%1</source>
        <translation>Relay 7 off, caller %1</translation>
    </message>
    <message>
        <source>以下电话打来，都能打开第七路继电器：</source>
        <translation>These callers switch relay 7 on:</translation>
    </message>
    <message>
        <source>以下电话打来，都能关闭第七路继电器：</source>
        <translation>These callers switch relay 7 off:</translation>
    </message>
    <message>
        <source>GSM报警器只有第7路和第8路能振铃遥控。</source>
        <translation>Only relays 7 and 8 of the alarm can be ring-controlled.</translation>
    </message>
    <message>
        <source>退出本页</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>立即写入本页</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>序列号 %1</source>
        <translation>serial number %1</translation>
    </message>
    <message>
        <source>%1（进程 %2）</source>
        <translation>%1 (process %2)</translation>
    </message>
    <message>
        <source>串口错误 %1</source>
        <translation>port error %1</translation>
    </message>
    <message>
        <source>程序正在退出</source>
        <translation>the program is quitting</translation>
    </message>
    <message>
        <source>应为 postgresql://用户@主机[:端口]/数据库 或 sqlite:文件路径</source>
        <translation>expected postgresql://user@host[:port]/database or sqlite:PATH</translation>
    </message>
    <message>
        <source>--record 的 sqlite: 后面缺少文件路径（%1）。</source>
        <translation>--record has no file path after sqlite: (%1).</translation>
    </message>
    <message>
        <source>--record 的地址类型不认识（%1）。</source>
        <translation>--record has an unknown kind of address (%1).</translation>
    </message>
    <message>
        <source>--record 的地址里不能写密码：请用环境变量 PGPASSWORD 或 ~/.pgpass 文件提供密码。</source>
        <translation>--record cannot hold a password: give it in PGPASSWORD or ~/.pgpass.</translation>
    </message>
    <message>
        <source>--record 的地址不完整或含有不允许的字符（%1）。</source>
        <translation>--record is incomplete or has characters that are not allowed (%1).</translation>
    </message>
    <message>
        <source>--record 的端口应在 1 到 65535 之间。</source>
        <translation>the port in --record must be 1 to 65535.</translation>
    </message>
    <message>
        <source>记录服务器 %1 %2：%3</source>
        <translation>record server %1 %2: %3</translation>
    </message>
    <message>
        <source>记录文件 %1 %2：%3</source>
        <translation>record file %1 %2: %3</translation>
    </message>
    <message>
        <source>无法使用记录服务器 %1：本机缺少 Qt 的 PostgreSQL 驱动（Debian 软件包 libqt6sql6-psql），请先安装它。</source>
        <translation>Cannot use the record server %1: Qt&apos;s PostgreSQL driver is missing (Debian package libqt6sql6-psql); install it first.</translation>
    </message>
    <message>
        <source>无法使用记录文件 %1：本机缺少 Qt 的 SQLite 驱动（Debian 软件包 libqt6sql6-sqlite），请先安装它。</source>
        <translation>Cannot use the record file %1: Qt&apos;s SQLite driver is missing (Debian package libqt6sql6-sqlite); install it first.</translation>
    </message>
    <message>
        <source>无法打开记录文件 %1：%2。请检查文件夹是否存在、可写。</source>
        <translation>Cannot open the record file %1: %2. Check that the folder exists and can be written.</translation>
    </message>
    <message>
        <source>记录服务器 %1 拒绝了用户 %2 的登录（密码不对、没有提供密码或没有这个用户）。请检查环境变量 PGPASSWORD 或 ~/.pgpass 中的密码。</source>
        <translation>The record server %1 refused the login of user %2 (wrong password, no password or no such user). Check the password in PGPASSWORD or ~/.pgpass.</translation>
    </message>
    <message>
        <source>记录服务器 %1 上没有数据库 %2。请检查 --record 中的数据库名，或请管理员建立这个数据库。</source>
        <translation>The record server %1 has no database %2. Check the database name in --record, or ask the administrator to create it.</translation>
    </message>
    <message>
        <source>%1:%2 上应答的不是 PostgreSQL 数据库服务器（%3）。请检查 --record 中的主机和端口。</source>
        <translation>What answers on %1:%2 is no PostgreSQL server (%3). Check the host and port in --record.</translation>
    </message>
    <message>
        <source>无法连接记录服务器 %1（%2）</source>
        <translation>Cannot reach the record server %1 (%2)</translation>
    </message>
    <message>
        <source>无法开始事务</source>
        <translation>cannot start a transaction</translation>
    </message>
    <message>
        <source>不能使用</source>
        <translation>cannot be used</translation>
    </message>
    <message>
        <source>的版本表不能读取</source>
        <translation>version table cannot be read</translation>
    </message>
    <message>
        <source>%1 的记录格式（第 %2 版）比本程序（第 %3 版）新：请使用新版本的程序。</source>
        <translation>The record format of %1 (version %2) is newer than this program&apos;s (version %3): use a newer version of the program.</translation>
    </message>
    <message>
        <source>不能提交</source>
        <translation>cannot commit</translation>
    </message>
    <message>
        <source>不能读取</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>不能写入（连接已断开或服务器拒绝）</source>
        <translation>cannot be written (connection lost or refused by the server)</translation>
    </message>
    <message>
        <source>不能写入</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>%1：离线工作，%2 条记录在本机（%3）排队，服务器恢复后自动送出。</source>
        <translation>%1: working offline; records queued on this PC (%3): %2. They are sent when the server is back.</translation>
    </message>
    <message>
        <source>生产记录：%1（工位 %2）。</source>
        <translation>Production record: %1 (station %2).</translation>
    </message>
    <message>
        <source>生产记录：%1（工位 %2）%3。</source>
        <translation>Production record: %1 (station %2)%3.</translation>
    </message>
    <message>
        <source>，%1 条排队的记录将在设备之间送出</source>
        <translation>; queued records to send between devices: %1</translation>
    </message>
    <message>
        <source>生产记录没有打开。</source>
        <translation>The production record is not open.</translation>
    </message>
    <message>
        <source>记录服务器 %1 又连上了：%2 条排队的记录已送出。</source>
        <translation>The record server %1 is back; queued records sent: %2.</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>超出磁盘配额</source>
        <translation>disk quota exceeded</translation>
    </message>
    <message>
        <source>没有权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>文件系统只读</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>路径中有一项不是文件夹</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>this is a folder</translation>
    </message>
    <message>
        <source>读写出错（设备错误）</source>
        <translation>I/O error (device error)</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>file too big</translation>
    </message>
    <message>
        <source>路径太长</source>
        <translation>path too long</translation>
    </message>
    <message>
        <source>打开的文件太多</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>文件正被占用</source>
        <translation>file busy</translation>
    </message>
    <message>
        <source>符号链接太多或不允许跟随链接</source>
        <translation>too many symbolic links, or links not allowed</translation>
    </message>
    <message>
        <source>设备不存在</source>
        <translation>no such device</translation>
    </message>
    <message>
        <source>系统错误 %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>读取失败</source>
        <translation>read failed</translation>
    </message>
    <message>
        <source>写入失败</source>
        <translation>write failed</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>cannot open</translation>
    </message>
    <message>
        <source>磁盘空间或系统资源不足</source>
        <translation>not enough disk space or system resources</translation>
    </message>
    <message>
        <source>无法替换原来的文件</source>
        <translation>cannot replace the old file</translation>
    </message>
    <message>
        <source>文件操作失败</source>
        <translation>file operation failed</translation>
    </message>
    <message>
        <source>这是一个文件夹，不是普通文件</source>
        <translation>this is a folder, not a plain file</translation>
    </message>
    <message>
        <source>这是符号链接，不是普通文件</source>
        <translation>this is a symbolic link, not a plain file</translation>
    </message>
    <message>
        <source>这是管道或套接字，不是普通文件</source>
        <translation>this is a pipe or socket, not a plain file</translation>
    </message>
    <message>
        <source>这是设备文件，不是普通文件</source>
        <translation>this is a device file, not a plain file</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a plain file</translation>
    </message>
    <message>
        <source>它是一个文件夹</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>它不是普通文件</source>
        <translation>it is not a plain file</translation>
    </message>
    <message>
        <source>它是一个符号链接</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>设置文件夹的锁文件 %1 无法使用（%2），为免与别的程序同时写入，没有保存；请删除它或检查它的权限后再试</source>
        <translation>The lock file %1 of the settings folder cannot be used (%2); nothing was saved, to avoid writing at the same time as another program. Delete it or check its permissions, then try again</translation>
    </message>
    <message>
        <source>%1，进程 %2</source>
        <translation>%1, process %2</translation>
    </message>
    <message>
        <source>另一个程序</source>
        <translation>another program</translation>
    </message>
    <message>
        <source>设置文件夹 %1 正被另一个程序（%2）使用，请等它结束后再试</source>
        <translation>The settings folder %1 is in use by another program (%2); wait until it ends, then try again</translation>
    </message>
    <message>
        <source>另一个程序已改变了设置文件夹中的设置，这里的值已过时，没有保存</source>
        <translation>another program changed the settings in the settings folder; the values here are out of date and were not saved</translation>
    </message>
    <message>
        <source>含有无法保存的字符</source>
        <translation>holds characters that cannot be saved</translation>
    </message>
    <message>
        <source>有的设置文件未能替换，下次启动时会继续完成</source>
        <translation>some settings files could not be replaced; the next start completes it</translation>
    </message>
    <message>
        <source>太长（设置文件最多 %1 字节，这个值有 %2 字节）</source>
        <translation>too long (a settings file holds %1 bytes at most; this value has %2)</translation>
    </message>
    <message>
        <source>设置文件 %1 无法读取（%2），文件保持原样。请检查这个文件和设置文件夹的权限后再试。</source>
        <translation>The settings file %1 cannot be read (%2); it is left as it is. Check the permissions of the file and the settings folder, then try again.</translation>
    </message>
    <message>
        <source>设置 %1 未能保存（%2：%3），文件保持原来的内容。</source>
        <translation>Setting %1 was not saved (%2: %3); the file keeps its old content.</translation>
    </message>
    <message>
        <source>界面语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>界面语言：选择后，下次启动本程序时生效。</source>
        <translation>The language of the window: a new choice takes effect at the next start.</translation>
    </message>
    <message>
        <source>界面语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>无法保存界面语言的选择。</source>
        <translation>Could not save the choice of language.</translation>
    </message>
    <message>
        <source>下次启动时仍使用这个界面语言。</source>
        <translation>The next start keeps this language.</translation>
    </message>
    <message>
        <source>界面语言将在下次启动本程序时改变。</source>
        <translation>The language changes at the next start of the program.</translation>
    </message>
    <message>
        <source>第一路继电器输出状态：</source>
        <translation>Relay 1 output:</translation>
    </message>
    <message>
        <source>第一路继电器延时秒数</source>
        <translation>Relay 1 delay (s)</translation>
    </message>
    <message>
        <source>第二路继电器输出状态：</source>
        <translation>Relay 2 output:</translation>
    </message>
    <message>
        <source>第二路继电器延时秒数</source>
        <translation>Relay 2 delay (s)</translation>
    </message>
    <message>
        <source>第三路继电器输出状态：</source>
        <translation>Relay 3 output:</translation>
    </message>
    <message>
        <source>第三路继电器延时秒数</source>
        <translation>Relay 3 delay (s)</translation>
    </message>
    <message>
        <source>第四路继电器输出状态：</source>
        <translation>Relay 4 output:</translation>
    </message>
    <message>
        <source>第四路继电器延时秒数</source>
        <translation>Relay 4 delay (s)</translation>
    </message>
    <message>
        <source>第五路继电器输出状态：</source>
        <translation>Relay 5 output:</translation>
    </message>
    <message>
        <source>第五路继电器延时秒数</source>
        <translation>Relay 5 delay (s)</translation>
    </message>
    <message>
        <source>第六路继电器输出状态：</source>
        <translation>Relay 6 output:</translation>
    </message>
    <message>
        <source>第六路继电器延时秒数</source>
        <translation>Relay 6 delay (s)</translation>
    </message>
    <message>
        <source>第七路继电器输出状态：</source>
        <translation>Relay 7 output:</translation>
    </message>
    <message>
        <source>第七路继电器延时秒数</source>
        <translation>Relay 7 delay (s)</translation>
    </message>
    <message>
        <source>第八路继电器输出状态：</source>
        <translation>Relay 8 output:</translation>
    </message>
    <message>
        <source>第八路继电器延时秒数</source>
        <translation>Relay 8 delay (s)</translation>
    </message>
    <message>
        <source>11管脚有报警触发时，需发送的短消息报警内容：</source>
        <translation>SMS when pin 11 triggers:</translation>
    </message>
    <message>
        <source>14管脚有报警触发时，需发送的短消息报警内容：</source>
        <translation>SMS when pin 14 triggers:</translation>
    </message>
    <message>
        <source>15管脚有报警触发时，需发送的短消息报警内容：</source>
        <translation>SMS when pin 15 triggers:</translation>
    </message>
    <message>
        <source>16管脚有报警触发时，需发送的短消息报警内容：</source>
        <translation>SMS when pin 16 triggers:</translation>
    </message>
    <message>
        <source>17管脚有报警触发时，需发送的短消息报警内容：</source>
        <translation>SMS when pin 17 triggers:</translation>
    </message>
    <message>
        <source>01号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 01:</translation>
    </message>
    <message>
        <source>02号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 02:</translation>
    </message>
    <message>
        <source>03号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 03:</translation>
    </message>
    <message>
        <source>04号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 04:</translation>
    </message>
    <message>
        <source>05号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 05:</translation>
    </message>
    <message>
        <source>06号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 06:</translation>
    </message>
    <message>
        <source>07号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 07:</translation>
    </message>
    <message>
        <source>08号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 08:</translation>
    </message>
    <message>
        <source>09号无线报警传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless sensor 09:</translation>
    </message>
    <message>
        <source>10号无线烟雾传感器或18脚有线烟雾传感器需发送的报警短信内容：</source>
        <translation>SMS of wireless smoke sensor 10 or the wired smoke sensor on pin 18:</translation>
    </message>
    <message>
        <source>传感器输出电压最小值</source>
        <translation>sensor output min</translation>
    </message>
    <message>
        <source>传感器输出电压最大值</source>
        <translation>sensor output max</translation>
    </message>
    <message>
        <source>传感器下限显示量程</source>
        <translation>display range low</translation>
    </message>
    <message>
        <source>传感器上限显示量程</source>
        <translation>display range high</translation>
    </message>
    <message>
        <source>显示的单位符号</source>
        <translation>unit shown</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>adr</translation>
    </message>
    <message>
        <source>下限报警值</source>
        <translation>low alarm</translation>
    </message>
    <message>
        <source>上限报警值</source>
        <translation>high alarm</translation>
    </message>
    <message>
        <source>只能是数字、小数点、负号</source>
        <translation>digits, a point and a minus only</translation>
    </message>
    <message>
        <source>最多%1个字符</source>
        <translation>%1 characters at most</translation>
    </message>
    <message>
        <source>%1-%2的整数</source>
        <translation>a whole number %1-%2</translation>
    </message>
    <message>
        <source>打印使用卡…</source>
        <translation>Print card...</translation>
    </message>
    <message>
        <source>把已写入设备的设置印成一张使用卡（A4或A5，可存为PDF），交给设备的使用者。</source>
        <translation>Prints the settings written to the device on an owner&apos;s card (A4 or A5, or saved as PDF), for the person who uses the device.</translation>
    </message>
    <message>
        <source>打印使用卡</source>
        <translation>Print the owner&apos;s card</translation>
    </message>
    <message>
        <source>使用卡已保存到 %1（%2）%3。</source>
        <translation>Owner&apos;s card saved to %1 (%2)%3.</translation>
    </message>
    <message>
        <source>，含安全密语</source>
        <translation>, with the passphrase</translation>
    </message>
    <message>
        <source>的</source>
        <translation> / </translation>
    </message>
    <message>
        <source>数值只能由数字0-9、至多一个小数点“.”和开头的负号“-”组成</source>
        <translation>a number may only hold the digits 0-9, at most one point &quot;.&quot; and a leading minus &quot;-&quot;</translation>
    </message>
    <message>
        <source>%1的第%2个字符%3不是数字：号码只能由数字0-9（或十六进制字母A-F）组成，不能有空格、“+”、“-”等符号。</source>
        <translation>Character %2 of %1, %3, is not a digit: a number may only hold the digits 0-9 (or the hex letters A-F), no spaces, &quot;+&quot;, &quot;-&quot; or other signs.</translation>
    </message>
    <message>
        <source>%1的第%2个字符%3不是数字：延时秒数必须是%4-%5之间的整数。</source>
        <translation>Character %2 of %1, %3, is not a digit: the delay must be a whole number of seconds, %4-%5.</translation>
    </message>
    <message>
        <source>%1是空的：延时秒数必须是%2-%3之间的整数。</source>
        <translation>%1 is empty: the delay must be a whole number of seconds, %2-%3.</translation>
    </message>
    <message>
        <source>%1是 %2，超出范围：延时秒数必须是%3-%4之间的整数（不延时请选“开关状态输出”）。</source>
        <translation>%1 is %2, out of range: the delay must be a whole number of seconds, %3-%4 (for no delay choose &quot;On/off&quot;).</translation>
    </message>
    <message>
        <source>%1的第%2个字符%3不能用：%4。</source>
        <translation>Character %2 of %1, %3, cannot be used: %4.</translation>
    </message>
    <message>
        <source>%1是“%2”，不是数值：%3，且至少有一位数字。</source>
        <translation>%1 is &quot;%2&quot;, not a number: %3, and at least one digit.</translation>
    </message>
    <message>
        <source>%1是“%2”，有%3个字符：此项最多%4个字符（小数点和负号各算一个），多出的无法发送。</source>
        <translation>%1 is &quot;%2&quot;, %3 characters: this field holds %4 at most (a point and a minus count one each); the rest cannot be sent.</translation>
    </message>
    <message>
        <source>本页设置未写入。</source>
        <translation> This page was not written.</translation>
    </message>
    <message>
        <source>延时秒数：%1-%2 的整数</source>
        <translation>Delay in seconds: a whole number %1-%2</translation>
    </message>
    <message>
        <source>数值：数字、小数点和开头的负号，最多 %1 个字符</source>
        <translation>Number: digits, a point and a leading minus, %1 characters at most</translation>
    </message>
    <message>
        <source>GSM短信报警器</source>
        <translation>GSM SMS alarm</translation>
    </message>
    <message>
        <source>%1 使用卡</source>
        <translation>%1 owner&apos;s card</translation>
    </message>
    <message>
        <source>制卡日期：%1</source>
        <translation>Card made on %1.</translation>
    </message>
    <message>
        <source>以下是写入本机的设置，请与设备一起妥善保管。</source>
        <translation>These are the settings written to this device; keep the card with the device.</translation>
    </message>
    <message>
        <source>本卡含安全密语，切勿交给他人。</source>
        <translation>This card holds the passphrase: do not give it to anyone.</translation>
    </message>
    <message>
        <source>（续）</source>
        <translation> (continued)</translation>
    </message>
    <message>
        <source>使用卡没有保存：%1 不能写入（%2）。</source>
        <translation>Owner&apos;s card not saved: %1 cannot be written (%2).</translation>
    </message>
    <message>
        <source>使用卡</source>
        <translation>Owner&apos;s card</translation>
    </message>
    <message>
        <source>使用卡列出已写入设备的设置（短信遥控指令、DTMF指令、振铃遥控、报警号码和报警短信、输出方式、A/D通道），交给设备的使用者保管。空着或不起作用的设置不列出。</source>
        <translation>The owner&apos;s card lists the settings written to the device (SMS commands, DTMF commands, ring control, alarm numbers and texts, outputs, A/D channels), for the person who uses the device. Empty settings and settings without effect are left out.</translation>
    </message>
    <message>
        <source>注意：%1 上有尚未写入设备的改动，使用卡上不含这些改动。请先写入这些页面，再打印使用卡。</source>
        <translation>Note: %1 has changes not yet written to the device, and the card does not show them. Write those pages first, then print the card.</translation>
    </message>
    <message>
        <source>纸张：</source>
        <translation>Paper:</translation>
    </message>
    <message>
        <source>在卡上印出安全密语</source>
        <translation>Print the passphrase on the card</translation>
    </message>
    <message>
        <source>安全密语可以用短信改写设备的设置。只有需要时才印出，并妥善保管这张卡。</source>
        <translation>The passphrase changes the device&apos;s settings by SMS. Print it only when needed, and keep the card safe.</translation>
    </message>
    <message>
        <source>打印…</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>另存为PDF…</source>
        <translation>Save as PDF...</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>另存为PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>使用卡.pdf</source>
        <translation>owner-card.pdf</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>这不是普通文件（管道或设备）</source>
        <translation>this is not a plain file (a pipe or a device)</translation>
    </message>
    <message>
        <source>无法写入通信记录文件 %1：%2。</source>
        <translation>Cannot write the traffic log %1: %2.</translation>
    </message>
    <message>
        <source>无法写入通信记录文件 %1：%2。记录到此为止。</source>
        <translation>Cannot write the traffic log %1: %2. Logging stops here.</translation>
    </message>
    <message>
        <source>通信记录文件 %1 在记录过程中被删除，删除前的记录已丢失；之后的记录写在重新建立的同名文件中。</source>
        <translation>The traffic log %1 was deleted while logging; what it held is lost, and logging goes on in a new file of the same name.</translation>
    </message>
    <message>
        <source>记录到此为止。</source>
        <translation> Logging stops here.</translation>
    </message>
    <message>
        <source>通信记录文件 %1 在记录过程中被删除，其中的记录已丢失。</source>
        <translation>The traffic log %1 was deleted while logging; what it held is lost.</translation>
    </message>
    <message>
        <source>

下次启动时这一项仍是原来保存的值。再写入一次该页即可再保存一次。</source>
        <translation>

At the next start this value is still the one saved before. Writing the page again saves it again.</translation>
    </message>
    <message>
        <source>生产线没有开始：请先改正这一项。</source>
        <translation> The production line has not started: correct this value first.</translation>
    </message>
    <message>
        <source>这一项太长：请把它改短（保存后不超过 %1 字节，一个汉字约占 2-3 字节），然后再保存一次。</source>
        <translation> This value is too long: shorten it (%1 bytes at most once saved; a Chinese character takes 2-3 bytes), then save again.</translation>
    </message>
    <message>
        <source>这一项含有无法保存的字符：请去掉它们，然后再保存一次。</source>
        <translation> This value holds characters that cannot be saved: remove them, then save again.</translation>
    </message>
    <message>
        <source>请检查磁盘空间和文件夹权限，然后再保存一次。</source>
        <translation> Check the disk space and the folder&apos;s permissions, then save again.</translation>
    </message>
    <message>
        <source>工位名称有误</source>
        <translation>Wrong station name</translation>
    </message>
    <message>
        <source>gsmalarmctl %1 --station：%2</source>
        <translation>gsmalarmctl %1 --station: %2</translation>
    </message>
    <message>
        <source>gsmalarmctl station %1：%2</source>
        <translation>gsmalarmctl station %1: %2</translation>
    </message>
    <message>
        <source>工位名称应为 1 到 64 个字符，不含逗号、引号和控制字符。</source>
        <translation>A station name has 1 to 64 characters, without commas, quotes or control characters.</translation>
    </message>
    <message>
        <source>本机没有排队文件 %1：没有等待送往记录服务器的记录。</source>
        <translation>No queue file %1 on this PC: no rows wait for a record server.</translation>
    </message>
    <message>
        <source>错误：本机的排队文件 %1 已损坏（%2）：还能读出 %3 条等待送出的记录。</source>
        <translation>Error: the queue file %1 on this PC is damaged (%2): %3 waiting rows can still be read.</translation>
    </message>
    <message>
        <source>本机排队文件：%1（工位标识 %2）</source>
        <translation>Queue file on this PC: %1 (station identity %2)</translation>
    </message>
    <message>
        <source>还没有</source>
        <translation>none yet</translation>
    </message>
    <message>
        <source>从未送出</source>
        <translation>never delivered</translation>
    </message>
    <message>
        <source>上次送出 %1</source>
        <translation>last delivery %1</translation>
    </message>
    <message>
        <source>%1：%2 条等待送出，最早的一条是 %3 写入的设备；%4。</source>
        <translation>%1: %2 rows waiting, the oldest a device written at %3; %4.</translation>
    </message>
    <message>
        <source>%1：没有等待送出的记录；%2。</source>
        <translation>%1: no rows waiting; %2.</translation>
    </message>
    <message>
        <source>%1：%2 条记录等待送往一个认不出的地址，没有送出。</source>
        <translation>%1: %2 rows wait for an address that cannot be read; not sent.</translation>
    </message>
    <message>
        <source>%1：%2 条记录仍在排队，没有送出：%3</source>
        <translation>%1: %2 rows still queued, not sent: %3</translation>
    </message>
    <message>
        <source>%1：已送出 %2 条，没有等待送出的记录了。</source>
        <translation>%1: %2 rows sent; none wait any more.</translation>
    </message>
    <message>
        <source>%1：已送出 %2 条，%3 条仍在排队：%4</source>
        <translation>%1: %2 rows sent, %3 still queued: %4</translation>
    </message>
    <message>
        <source>没有等待送往记录服务器的记录。</source>
        <translation>No rows wait for a record server.</translation>
    </message>
    <message>
        <source>%1 条记录仍在本机排队：请在记录服务器恢复后再运行 gsmalarmctl record sync。</source>
        <translation>%1 rows are still queued on this PC: run gsmalarmctl record sync again once the record server is back.</translation>
    </message>
    <message>
        <source>错误：无法写入标准输出。</source>
        <translation>Error: cannot write to standard output.</translation>
    </message>
    <message>
        <source>错误：写入标准输出失败（%1）：输出不完整。</source>
        <translation>Error: writing to standard output failed (%1): the output is incomplete.</translation>
    </message>
    <message>
        <source>工位标识文件 %1 的内容不是本程序写的标识：请把它改名保存后再启动（会建立新的标识）。</source>
        <translation>The station identity file %1 does not hold an identity this program wrote: rename it to keep it, then start again (a new identity is made).</translation>
    </message>
    <message>
        <source>无法读取工位标识文件 %1：%2</source>
        <translation>Cannot read the station identity file %1: %2</translation>
    </message>
    <message>
        <source>无法建立工位标识文件 %1：%2</source>
        <translation>Cannot make the station identity file %1: %2</translation>
    </message>
    <message>
        <source>不能建立或升级记录表（数据库用户需要在模式上有 CREATE 权限，或由管理员预先建好表）</source>
        <translation>cannot make or upgrade the record tables (the database user needs CREATE on the schema, or an administrator makes the tables first)</translation>
    </message>
    <message>
        <source>另一个程序正锁着这个文件，请关闭它</source>
        <translation>another program holds a lock on the file; close it</translation>
    </message>
    <message>
        <source>磁盘已满，请腾出空间</source>
        <translation>the disk is full; free some space</translation>
    </message>
    <message>
        <source>没有写权限，请检查文件和文件夹的权限</source>
        <translation>no permission to write; check the permissions of the file and the folder</translation>
    </message>
    <message>
        <source>请检查磁盘空间和文件夹的权限</source>
        <translation>check the disk space and the folder&apos;s permissions</translation>
    </message>
    <message>
        <source>本机的记录文件 %1 不能写入（%2）：%3。</source>
        <translation>The record file %1 on this PC cannot be written (%2): %3.</translation>
    </message>
    <message>
        <source>本机的排队文件 %1 不能读取</source>
        <translation>the queue file %1 on this PC cannot be read</translation>
    </message>
    <message>
        <source>时间到了</source>
        <translation>time ran out</translation>
    </message>
    <message>
        <source>无法建立设置文件夹 %1：请检查上级文件夹的权限。</source>
        <translation>Cannot make the settings folder %1: check the permissions of the folder above it.</translation>
    </message>
    <message>
        <source>设置文件夹 %1 的生产记录正被另一条生产线使用（%2，进程 %3，电脑 %4）：一个设置文件夹同时只能开一条生产线，请先关闭它，或给这条生产线另用一个设置文件夹（--store）。</source>
        <translation>The production record of the settings folder %1 is in use by another production line (%2, process %3, PC %4): one settings folder serves one line at a time. Close that one first, or give this line its own settings folder (--store).</translation>
    </message>
    <message>
        <source>无法在设置文件夹 %1 中建立锁文件 %2：请检查文件夹是否存在、可写，磁盘是否已满。</source>
        <translation>Cannot make the lock file %2 in the settings folder %1: check that the folder exists and is writable, and that the disk is not full.</translation>
    </message>
    <message>
        <source>本机的记录文件 %1 已损坏（%2）：还能读出 %3 条等待送出的记录。请把这个文件改名保存（交给管理员，可用 gsmalarmctl record sync 送出还能读出的记录），生产线会建立新的文件。</source>
        <translation>The record file %1 on this PC is damaged (%2): %3 waiting rows can still be read. Rename the file to keep it (for the administrator; gsmalarmctl record sync sends the rows that can still be read); the line makes a new file.</translation>
    </message>
    <message>
        <source>工位 %1 的设备编号已到最大值，无法继续编号：请给这条生产线另用一个设置文件夹（--store）。</source>
        <translation>The device numbers of station %1 have reached the largest number: give this line its own settings folder (--store).</translation>
    </message>
    <message>
        <source>%1：离线工作；本机的排队文件 %2 读不出等待的记录，请运行 gsmalarmctl record status 查看。</source>
        <translation>%1: working offline; the waiting rows of the queue file %2 on this PC cannot be read: run gsmalarmctl record status to see.</translation>
    </message>
    <message>
        <source>
注意：本机还有 %1 条记录在排队等待送往别的记录服务器（不是这次的 --record）：请运行 gsmalarmctl record status --store %2 查看，gsmalarmctl record sync --store %2 送出。</source>
        <translation>
Note: %1 more rows on this PC wait for another record server (not this --record): see them with gsmalarmctl record status --store %2, send them with gsmalarmctl record sync --store %2.</translation>
    </message>
    <message>
        <source>
注意：工位名称 %1 在记录服务器上已被另一台电脑（%2）使用。两台电脑的记录都会完整保存（按各自的工位标识区分），但按工位名称汇总时会合在一起：请给每台电脑起不同的工位名称（--station）。</source>
        <translation>
Note: the station name %1 is already used on the record server by another PC (%2). Every row of both PCs is kept (told apart by their station identities), but a summary by name adds them together: give each PC its own name (--station).</translation>
    </message>
    <message>
        <source>本机的排队文件 %1 不能读取（%2）：排队的记录没有送出。请运行 gsmalarmctl record status --store %3 查看。</source>
        <translation>The queue file %1 on this PC cannot be read (%2): the queued rows were not sent. Run gsmalarmctl record status --store %3 to see.</translation>
    </message>
    <message>
        <source>生产线结束：%1 条排队的记录，送往记录服务器 %2（最多 %3 秒）。</source>
        <translation>Line ended: sending %1 queued rows to the record server %2 (%3 s at most).</translation>
    </message>
    <message>
        <source>已全部送出（%1 条）。</source>
        <translation>All sent (%1 rows).</translation>
    </message>
    <message>
        <source>注意：%1 条记录仍在本机（%2）排队，没有送到记录服务器：%3。服务器恢复后请运行 gsmalarmctl record sync --store %4 送出（下次启动生产线时也会自动送出）。</source>
        <translation>Note: %1 rows are still queued on this PC (%2), not on the record server: %3. Once the server is back, send them with gsmalarmctl record sync --store %4 (the next start of the line sends them too).</translation>
    </message>
    <message>
        <source>记录服务器 %1 不允许用户 %2 从这台电脑连接数据库 %3（服务器的访问规则 pg_hba.conf，或没有这个用户）。请管理员检查服务器的设置。</source>
        <translation>The record server %1 does not let user %2 connect to database %3 from this PC (the server&apos;s access rules, pg_hba.conf, or no such user). Ask the administrator to check the server&apos;s settings.</translation>
    </message>
    <message>
        <source>记录服务器 %1 拒绝了连接（SQLSTATE %2：%3）。</source>
        <translation>The record server %1 refused the connection (SQLSTATE %2: %3).</translation>
    </message>
    <message>
        <source>错误：打印使用卡的程序 %1 无法启动（%2）。</source>
        <translation>Error: %1, the program that prints the owner&apos;s card, cannot be started (%2).</translation>
    </message>
    <message>
        <source>只能是数字0-9（或A-F）</source>
        <translation>digits 0-9 (or A-F) only</translation>
    </message>
    <message>
        <source>与串口 %1 的连接中断（串口设备可能已被拔出）。请检查串口电缆后重新写入2-7页设置。</source>
        <translation>The link to serial port %1 was lost (the device may have been unplugged). Check the serial cable and write pages 2-7 again.</translation>
    </message>
    <message>
        <source>档案的格式版本是 %1，本程序只认识到版本 %2。请用更新版本的设置工具导入它。</source>
        <translation>the profile&apos;s format version is %1; this program knows versions up to %2. Import it with a newer version of the settings tool.</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>具体操作：用打开继电器的电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，就能使某路继电器打开。（原来打开的，仍保持打开；原来关闭的，将打开。）   如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，继电器状态保持不变。用关闭继电器的电话拨打本机号码，拨通后听到1-2声回铃音后再挂断，就能使某路继电器关闭。（原来关闭的，仍保持关闭；原来打开的，将关闭。）   如果超过4-5声回铃音后，无论挂断或不挂断，都将作为放弃振铃遥控，继电器状态保持不变。     在本页设置中，只要在某路继电器控制来电栏中输入电话号码，此路继电器的振铃遥控功能将有效。如果想禁止某路继电器的振铃遥控功能，只要把电话栏中的电话清空即可。                                      如果在某路继电器的打开电话栏和关闭电话栏，输入同一个电话号码，此路继电器将变成翻转型遥控方式。（翻转型遥控方式请参考第八路继电器的振铃遥控。）                                                    第七路继电器的振铃遥控功能最强，它可以设置多个来电打开或关闭继电器，你可以把你的手机号码写入上面的打开第七路继电器栏；把你经常活动场所的多个电话写入下面的关闭第七路继电器栏，便于你随时遥控。此外，第七路继电器的振铃遥控，可以同时具有翻转型和开关型两种功能于一体，你只要在第七路继电器的打开栏和关闭栏输入同一个电话号码，以后使用中，只要这个电话拨打，就能以翻转型的方式遥控第七路；如果又在第七路的打开栏和关闭栏写入另外两个不同号码，那么用这两个电话又能以开关型方式分别控制第七路的开、关。最后按“立即写入本页”按钮，写入本页设置，按“退出本页”按钮，回到主界面。</source>
        <translation>How to: call the alarm from the phone that switches a relay on, let it ring 1-2 times, then hang up: the relay switches on (on stays on, off becomes on).
After 4-5 rings, hung up or not, the ring counts as given up and the relay stays as it is. Call from the phone that switches a relay off, let it ring 1-2 times, then hang up: the relay switches off (off stays off, on becomes off).
After 4-5 rings, hung up or not, the ring counts as given up and the relay stays as it is.
A relay is ring-controlled as soon as a caller number is entered for it on this page. To turn ring control of a relay off, empty its number boxes.
With the same number in a relay&apos;s on box and off box, the relay changes over at each call (as relay 8 does).
Relay 7 has the most: several callers can switch it on or off. Put your mobile in the boxes above that switch relay 7 on, and the phones of places you often are in the boxes below that switch it off. Relay 7 can also change over and switch on/off at once: the same number in an on box and an off box changes it over at each call, and two other numbers in the on and off boxes switch it on and off. Press &quot;Write&quot; to write this page, &quot;Close&quot; to go back to the main window.</translation>
    </message>
    <message>
        <source>设置较多，这张使用卡要印 %1 页。</source>
        <translation>With this many settings the card takes %1 sheets.</translation>
    </message>
    <message>
        <source>CSV 记录文件，每台设备一行；默认在文档文件夹 %1 中</source>
        <translation>The CSV log, one line per device; by default in the documents folder %1</translation>
    </message>
    <message>
        <source>生产线没有开始：请先改正这些项。</source>
        <translation> The production line has not started: correct these values first.</translation>
    </message>
    <message>
        <source>应为正整数。</source>
        <translation>must be a positive whole number.</translation>
    </message>
    <message>
        <source>gsmalarmctl station --trace：只能用于一个串口（--port 只给一次）。</source>
        <translation>gsmalarmctl station --trace: only with one port (--port given once).</translation>
    </message>
    <message>
        <source>gsmalarmctl station --port：%1</source>
        <translation>gsmalarmctl station --port: %1</translation>
    </message>
    <message>
        <source>串口 %1 不在（USB 转串口线拔下了？）：这一路等它回来，其他各路照常写入。</source>
        <translation>Port %1 is not there (USB-RS232 adapter unplugged?): this lane waits for it, the others go on.</translation>
    </message>
    <message>
        <source>串口 %1 又在了。</source>
        <translation>Port %1 is back.</translation>
    </message>
    <message>
        <source>%1 和 %2 是同一个串口（%3），每一路要用自己的串口。</source>
        <translation>%1 and %2 are the same port (%3): each lane needs a port of its own.</translation>
    </message>
    <message>
        <source>设置文件夹 %1 不能使用，生产线没有开始。</source>
        <translation>The settings folder %1 cannot be used; the production line did not start.</translation>
    </message>
    <message>
        <source>%1IMEI 为 %2 的设备没有写入，生产线已停止。</source>
        <translation>%1 The device with IMEI %2 was not written; the production line stopped.</translation>
    </message>
    <message>
        <source>本机的记录文件 %1 不能写入（%2）。</source>
        <translation>The record file %1 on this PC cannot be written (%2).</translation>
    </message>
    <message>
        <source>记录服务器 %1 已有 %2 秒没有应答</source>
        <translation>The record server %1 has not answered for %2 s</translation>
    </message>
    <message>
        <source>正在写入</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>留空：“版本查询”页的串口；多路：COM3, COM4, …</source>
        <translation>Empty: the port of page &quot;Identity&quot;; several: COM3, COM4, …</translation>
    </message>
    <message>
        <source>每个串口（USB 转串口适配器）一路，各自发现、写入和判定自己的设备；用逗号分开。</source>
        <translation>One lane per port (USB-RS232 adapter), each finding, writing and judging its own devices; separate them with commas.</translation>
    </message>
    <message>
        <source>添加串口…</source>
        <translation>Add a port…</translation>
    </message>
    <message>
        <source>串口：</source>
        <translation>Ports:</translation>
    </message>
    <message>
        <source>立即送出</source>
        <translation>Send now</translation>
    </message>
    <message>
        <source>把本机排队的记录现在送往记录服务器（与 gsmalarmctl record sync 相同）</source>
        <translation>Send the rows queued on this PC to the record server now (as gsmalarmctl record sync does)</translation>
    </message>
    <message>
        <source>所有工位</source>
        <translation>All stations</translation>
    </message>
    <message>
        <source>计数和图表包括同一生产记录中所有工位的设备，不只是本工位的</source>
        <translation>The counts and the chart include the devices of every station in this record, not only this station&apos;s</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>今天（%1，所有工位）：合格 %2 台，不合格 %3 台</source>
        <translation>Today (%1, all stations): %2 PASS, %3 FAIL</translation>
    </message>
    <message>
        <source>（只含本窗口写入的设备：生产记录读不出）</source>
        <translation> (only the devices written in this window: the production record cannot be read)</translation>
    </message>
    <message>
        <source>排队文件读不出</source>
        <translation>Queue unreadable</translation>
    </message>
    <message>
        <source>排队待送：%1 条</source>
        <translation>Waiting to send: %1</translation>
    </message>
    <message>
        <source>本机排队文件 %1 中等待送往记录服务器的记录</source>
        <translation>Rows in the queue file %1 on this PC that wait for the record server</translation>
    </message>
    <message>
        <source>正在把排队的记录送往记录服务器…</source>
        <translation>Sending the queued rows to the record server…</translation>
    </message>
    <message>
        <source>已送出 %1 条，没有等待送出的记录了。</source>
        <translation>%1 rows sent; no rows wait any more.</translation>
    </message>
    <message>
        <source>已送出 %1 条，%2 条仍在排队：%3</source>
        <translation>%1 rows sent, %2 still queued: %3</translation>
    </message>
    <message>
        <source>串口有误</source>
        <translation>Wrong ports</translation>
    </message>
    <message>
        <source>%1 路同时写入：%2</source>
        <translation>%1 lanes writing at once: %2</translation>
    </message>
    <message>
        <source>一些</source>
        <translation>Some</translation>
    </message>
    <message>
        <source>记录仍在排队</source>
        <translation>Rows still queued</translation>
    </message>
    <message>
        <source>%1 条生产记录仍在本机排队，还没有送到记录服务器。
可以按“立即送出”，或在服务器恢复后运行 gsmalarmctl record sync --store %2（下次启动生产线时也会自动送出）。

仍然关闭这个窗口吗？</source>
        <translation>%1 production rows are still queued on this PC and have not reached the record server.
Press &quot;Send now&quot;, or once the server is back run gsmalarmctl record sync --store %2 (the next start of the line sends them too).

Close this window anyway?</translation>
    </message>
    <message>
        <source>%1：%2 条记录等待送往一个认不出的地址</source>
        <translation>%1: %2 rows wait for an address that cannot be read</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>记录服务器 %1 在 %2 秒内没有应答</source>
        <translation>the record server %1 did not answer within %2 s</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>the file already exists</translation>
    </message>
</context>
</TS>
