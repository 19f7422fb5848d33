<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>help</name>
    <message>
        <source>settings window of the GSM SMS alarm and remote-control device</source>
        <translation>GSM短信报警器及遥控设备的设置窗口</translation>
    </message>
    <message>
        <source>The window has ten tabs: the identity query and the COM port (page 1), pages 2-9
of settings, each written to the device with its own button, and the exit tab.
Every value is kept in the settings folder ($GSMALARM_STORE_DIR, else
$XDG_DATA_HOME/woclc8g66, usually ~/.local/share/woclc8g66).
The window is in Chinese until English is chosen on page 1 (from the next
start on); --lang zh_CN|en chooses the language of one run.
The Qt options (-platform, -style, ...) are accepted as well.
See also gsmalarmctl(1) and gsmalarm-sim(1).</source>
        <translation>窗口有十个标签页：第1页为版本查询和串口选择，第2-9页为各项设置
（每页用自己的按钮写入报警器），最后是退出页。
所有设置值保存在设置文件夹中（$GSMALARM_STORE_DIR，否则为
$XDG_DATA_HOME/woclc8g66，通常是 ~/.local/share/woclc8g66）。
窗口默认为中文，在第1页选择英文后从下次启动起为英文；
--lang zh_CN|en 只选择本次运行的语言。
也接受 Qt 的选项（-platform、-style 等）。
另见 gsmalarmctl(1) 和 gsmalarm-sim(1)。</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>多余的参数“%1”</translation>
    </message>
    <message>
        <source>--out FILE missing</source>
        <translation>缺少 --out FILE</translation>
    </message>
    <message>
        <source>--size takes A4 or A5</source>
        <translation>--size 只能是 A4 或 A5</translation>
    </message>
    <message>
        <source>print the owner&apos;s card of the stored values (the settings written)
to a PDF file, in the language of the messages</source>
        <translation>把存储的设置值（即已写入的设置）做成使用卡，输出为 PDF 文件，
语言与消息的语言相同</translation>
    </message>
    <message>
        <source>The card lists the SMS commands, the DTMF codes, the ring control, the
alarm numbers and texts, the outputs and the A/D channels that are set;
empty and unused entries are left out. Page 7&apos;s passphrase is on it only
with --with-passphrase (the store keeps the initial passphrase only).
The file is written whole or not at all.
Exit status: 0 written, 1 not (a value or the file), 2 bad usage.</source>
        <translation>使用卡列出已设置的短信命令、DTMF码、振铃遥控、报警号码和文字、输出
和A/D通道；空白和不用的项不列出。只有加 --with-passphrase 时才印出
第7页的安全密语（设置文件夹中只保存初始的安全密语）。
文件要么完整写出，要么完全不写。
退出状态：0 已写出，1 未写出（设置值或文件的问题），2 用法错误。</translation>
    </message>
    <message>
        <source>the PDF file to write</source>
        <translation>要写出的 PDF 文件</translation>
    </message>
    <message>
        <source>the paper (default A4)</source>
        <translation>纸张大小（默认 A4）</translation>
    </message>
    <message>
        <source>the device&apos;s model for the title (page 1&apos;s query shows it)</source>
        <translation>标题中的报警器型号（第1页的查询会显示型号）</translation>
    </message>
    <message>
        <source>put page 7&apos;s passphrase on the card</source>
        <translation>在卡上印出第7页的安全密语</translation>
    </message>
    <message>
        <source>the device: COM1-COM6 (through the map that `ports` shows)
or a device path; default: the COM port chosen on page 1</source>
        <translation>报警器所在串口：COM1-COM6（经 `ports` 显示的
对应关系）或设备路径；默认为窗口第1页选择的COM口</translation>
    </message>
    <message>
        <source>the settings folder (default: $GSMALARM_STORE_DIR, else
$XDG_DATA_HOME/woclc8g66, usually ~/.local/share/woclc8g66)</source>
        <translation>设置文件夹（默认：$GSMALARM_STORE_DIR，
否则为 $XDG_DATA_HOME/woclc8g66，
通常是 ~/.local/share/woclc8g66）</translation>
    </message>
    <message>
        <source>append every frame sent and every reply received,
decoded, to FILE</source>
        <translation>把发出的每一帧和收到的每个应答解码后
追加写入 FILE</translation>
    </message>
    <message>
        <source>the production record: postgresql://USER@HOST[:PORT]/DBNAME
or sqlite:PATH (default: a SQLite file in the store folder)</source>
        <translation>生产记录：postgresql://USER@HOST[:PORT]/DBNAME
或 sqlite:PATH（默认：设置文件夹中的 SQLite 文件）</translation>
    </message>
    <message>
        <source>the station&apos;s name in the record (default: the host name)</source>
        <translation>生产记录中的工位名称（默认：本机的主机名）</translation>
    </message>
    <message>
        <source>PAGE missing</source>
        <translation>缺少 PAGE</translation>
    </message>
    <message>
        <source>one PAGE only</source>
        <translation>只能给一个 PAGE</translation>
    </message>
    <message>
        <source>unknown page &apos;%1&apos; (PAGE: 1-9 or ring)</source>
        <translation>没有“%1”页（PAGE：1-9 或 ring）</translation>
    </message>
    <message>
        <source>print the frames a page&apos;s write would send, one line per frame,
in hexadecimal; --layout prints where each byte comes from</source>
        <translation>显示写入一页时会发送的帧，每帧一行，十六进制；
--layout 显示每个字节的来源</translation>
    </message>
    <message>
        <source>PAGE: 1 (the identity query), 2-9, ring (ring control of relays 1-7).
The frames are built from the stored values; nothing is sent.
--layout prints, in Markdown, one table per frame from the page&apos;s table: each
field&apos;s offset, length, encoding, control and caption, the header, the bytes
the page&apos;s own rule fills and the unused bytes (FF); no value is read.
Page 7&apos;s passphrase is shown as ** (one per byte) unless --show-passphrase.
Exit status: 0 printed, 2 bad usage or a value that cannot be sent.</source>
        <translation>PAGE：1（版本查询）、2-9、ring（第1-7路继电器振铃遥控）。
帧由存储的设置值生成，不发送任何数据。
--layout 按页面表以 Markdown 格式为每帧列一张表：每个字段的偏移、
长度、编码、控件和标题，帧头，由该页自己的规则填写的字节和不用的
字节（FF）；不读取任何设置值。
第7页的安全密语显示为 **（每字节一个），除非加 --show-passphrase。
退出状态：0 已显示，2 用法错误或有不能发送的设置值。</translation>
    </message>
    <message>
        <source>print the byte map of each frame instead of its bytes</source>
        <translation>显示每帧的字节分布，而不是帧的字节</translation>
    </message>
    <message>
        <source>print page 7&apos;s passphrase bytes instead of **</source>
        <translation>显示第7页安全密语的字节，而不是 **</translation>
    </message>
    <message>
        <source>ask the device for its model and IMEI</source>
        <translation>向报警器查询型号和IMEI号</translation>
    </message>
    <message>
        <source>Exit status: 0 the device answered with the identity of a correct link,
1 no answer or the port failed, 2 bad usage, 4 something answered
that is not the device (a loop-back plug, another number, junk).</source>
        <translation>退出状态：0 报警器应答了连接正确时的型号和IMEI号，1 无应答或串口
出错，2 用法错误，4 有应答但不是报警器（环回插头、别的号码、乱码）。</translation>
    </message>
    <message>
        <source>write pages (2-9, ring) in the order given, with the stored values;
one line per page</source>
        <translation>按给出的顺序用存储的设置值写入各页（2-9、ring）；
每页一行结果</translation>
    </message>
    <message>
        <source>Exit status: 0 every page answered, 1 any failed, 2 bad usage or a value
that cannot be sent (nothing is sent for that page).</source>
        <translation>退出状态：0 每页都有应答，1 有页失败，2 用法错误或有不能发送的
设置值（该页不发送任何数据）。</translation>
    </message>
    <message>
        <source>write pages 2 to 7 one after another, as page 1&apos;s batch button does</source>
        <translation>依次写入第2到第7页，与第1页的“写入2-7页设置”按钮相同</translation>
    </message>
    <message>
        <source>50 ms pass between the pages.
Exit status: 0 every page answered, 1 any failed, 2 bad usage or a value
that cannot be sent.</source>
        <translation>两页之间间隔 50 ms。
退出状态：0 每页都有应答，1 有页失败，2 用法错误或有不能发送的
设置值。</translation>
    </message>
    <message>
        <source>show where COM1-COM6 lead and the serial ports present;
--set changes the map, --find looks for the device</source>
        <translation>显示 COM1-COM6 对应的设备和现有的串口；
--set 修改对应关系，--find 查找报警器</translation>
    </message>
    <message>
        <source>Example: gsmalarmctl ports --set COM1 /dev/ttyUSB0
--find asks every serial port present and every path COM1-COM6 lead to, all
at the same time (about a second in all), for the device&apos;s identity (nothing
else is sent; a port another program holds is left alone), and prints one line
per port.
Exit status: 0 shown (--find: exactly one device answered), 1 the map could not
be saved (--find: no device answered), 2 bad usage, 3 (--find) several devices
answered: nothing is chosen; 130 (--find) stopped by Ctrl-C: every port
closed, nothing is chosen.</source>
        <translation>例如：gsmalarmctl ports --set COM1 /dev/ttyUSB0
--find 向现有的每个串口和 COM1-COM6 对应的每个路径同时查询报警器的
型号和IMEI号（共约一秒；不发送别的数据；别的程序占用的串口不碰），
每个串口显示一行。
退出状态：0 已显示（--find：正好一台报警器应答），1 对应关系无法保存
（--find：没有报警器应答），2 用法错误，3（--find）有多台报警器应答：
不作选择；130（--find）被 Ctrl-C 停止：所有串口已关闭，不作选择。</translation>
    </message>
    <message>
        <source>let COMn (COM1-COM6) lead to the device PATH</source>
        <translation>让 COMn（COM1-COM6）对应设备路径 PATH</translation>
    </message>
    <message>
        <source>look for the device on every port</source>
        <translation>在每个串口上查找报警器</translation>
    </message>
    <message>
        <source>with --find: choose the one device found as page 1&apos;s COM port
(and point a COM option at it where none does)</source>
        <translation>与 --find 一起用：把找到的唯一一台报警器选为第1页
的COM口（没有COM选项指向它时，让一个COM选项指向它）</translation>
    </message>
    <message>
        <source>with --find: ask only the paths COM1-COM6 lead to</source>
        <translation>与 --find 一起用：只查询 COM1-COM6 对应的路径</translation>
    </message>
    <message>
        <source>production line: wait for a device, write the pages with the stored values,
print PASS or FAIL with its IMEI, wait for the next device; Ctrl-C ends</source>
        <translation>生产线：等待报警器接上，用存储的设置值写入各页，显示 PASS 或
FAIL 及其IMEI号，再等下一台；按 Ctrl-C 结束</translation>
    </message>
    <message>
        <source>Each device&apos;s row is kept in the production record before its PASS or FAIL
is printed. With a server, rows wait on this machine while it cannot be
reached and are sent between devices; the password comes from PGPASSWORD
or ~/.pgpass, never from the URL.
Exit status: 0 every device passed, 1 any failed or a row was not kept,
2 bad usage or settings that cannot be sent.</source>
        <translation>每台设备的记录先保存到生产记录中，再显示 PASS 或 FAIL。使用服务器
时，服务器连不上期间记录在本机排队，在两台设备之间送出；密码由
PGPASSWORD 或 ~/.pgpass 提供，不能写在地址中。
退出状态：0 每台都合格，1 有不合格的或有记录没有保存，
2 用法错误或有不能发送的设置值。</translation>
    </message>
    <message>
        <source>the pages to write, as 2-7 (the default), 2,4,6 or 2-9,ring</source>
        <translation>要写入的页，如 2-7（默认）、2,4,6 或 2-9,ring</translation>
    </message>
    <message>
        <source>also append one CSV row per device to FILE</source>
        <translation>同时为每台设备向 FILE 追加一行 CSV</translation>
    </message>
    <message>
        <source>end after N devices</source>
        <translation>写完 N 台设备后结束</translation>
    </message>
    <message>
        <source>only devices from this UTC day on (YYYY-MM-DD)</source>
        <translation>只列出从该UTC日期起的设备（YYYY-MM-DD）</translation>
    </message>
    <message>
        <source>only this station&apos;s devices</source>
        <translation>只列出该工位的设备</translation>
    </message>
    <message>
        <source>write every stored value of pages 1-9 and the ring window to a settings
profile (UTF-8 text)</source>
        <translation>把第1-9页和振铃遥控窗口的全部存储值写入设置档案
（UTF-8 文本）</translation>
    </message>
    <message>
        <source>Exit status: 0 written, 1 not, 2 bad usage.</source>
        <translation>退出状态：0 已写出，1 未写出，2 用法错误。</translation>
    </message>
    <message>
        <source>read a settings profile into the store; nothing changes unless the whole
file is valid</source>
        <translation>把设置档案读入设置文件夹；只有整个文件都有效时才会改动</translation>
    </message>
    <message>
        <source>Exit status: 0 imported, 1 not (the store is as it was), 2 bad usage.</source>
        <translation>退出状态：0 已导入，1 未导入（设置文件夹保持原样），2 用法错误。</translation>
    </message>
    <message>
        <source>command line of the GSM SMS alarm settings tool</source>
        <translation>GSM短信报警器设置软件的命令行</translation>
    </message>
    <message>
        <source>PORT: COM1-COM6 (through the map that `ports` shows) or a device path;
the default is the COM port chosen on page 1 of the window.
Exit status: 0 done, 1 the device or a file failed, 2 bad usage
(each command&apos;s --help says more).
--lang zh_CN|en: the language of the messages, with any command;
without it, the locale&apos;s (LC_ALL, LC_MESSAGES, LANG): Chinese for zh_*,
else English.</source>
        <translation>PORT：COM1-COM6（经 `ports` 显示的对应关系）或设备路径；
默认为窗口第1页选择的COM口。
退出状态：0 完成，1 报警器或文件出错，2 用法错误
（各命令的 --help 有详细说明）。
--lang zh_CN|en：消息的语言，可与任何命令一起用；
不给时按区域设置（LC_ALL、LC_MESSAGES、LANG）：zh_* 为中文，
否则为英文。</translation>
    </message>
    <message>
        <source>PAGE missing (PAGE: 2-9 or ring)</source>
        <translation>缺少 PAGE（PAGE：2-9 或 ring）</translation>
    </message>
    <message>
        <source>unknown page &apos;%1&apos; (PAGE: 2-9 or ring)</source>
        <translation>没有可写入的“%1”页（PAGE：2-9 或 ring）</translation>
    </message>
    <message>
        <source>--find and --set do not go together</source>
        <translation>--find 和 --set 不能一起用</translation>
    </message>
    <message>
        <source>--use and --com-only go with --find</source>
        <translation>--use 和 --com-only 只能与 --find 一起用</translation>
    </message>
    <message>
        <source>--set takes COM1-COM6, not &apos;%1&apos;</source>
        <translation>--set 只接受 COM1-COM6，不接受“%1”</translation>
    </message>
    <message>
        <source>--set %1 needs the device PATH</source>
        <translation>--set %1 还需要设备路径 PATH</translation>
    </message>
    <message>
        <source>FILE missing</source>
        <translation>缺少 FILE</translation>
    </message>
    <message>
        <source>one FILE only</source>
        <translation>只能给一个 FILE</translation>
    </message>
    <message>
        <source>export, summary, status or sync expected</source>
        <translation>应为 export、summary、status 或 sync</translation>
    </message>
    <message>
        <source>usage: </source>
        <translation>用法：</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>运行“%1 --help”查看详细说明。</translation>
    </message>
    <message>
        <source>options:</source>
        <translation>选项：</translation>
    </message>
    <message>
        <source>print this help and exit</source>
        <translation>显示本帮助并退出</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>显示版本号并退出</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>未知选项“%1”</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;</source>
        <translation>“%1”后面缺少值</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;</source>
        <translation>“%1”后面不能带值</translation>
    </message>
    <message>
        <source>commands:</source>
        <translation>命令：</translation>
    </message>
    <message>
        <source>print this help, or the help of one command</source>
        <translation>显示本帮助，或某个命令的帮助</translation>
    </message>
    <message>
        <source>%1: unknown language &apos;%2&apos; (zh_CN or en)</source>
        <translation>%1: 未知语言“%2”（zh_CN 或 en）</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>simulated GSM alarm device on a pseudo-terminal</source>
        <translation>在伪终端上模拟的GSM报警器</translation>
    </message>
    <message>
        <source>CODE: a command code such as 0x36, or &apos;all&apos;. Options that take a CODE may be
repeated. Exit status: 0 ended by a signal or --drop, 1 the pseudo-terminal, the
link or the log could not be made, 2 bad usage.
See also gsmalarmctl(1) and gsmalarm(1).</source>
        <translation>CODE：命令码，如 0x36，或 &apos;all&apos;。带 CODE 的选项可以重复。
退出状态：0 因信号或 --drop 结束，1 无法建立伪终端、链接或日志，
2 用法错误。
另见 gsmalarmctl(1) 和 gsmalarm(1)。</translation>
    </message>
    <message>
        <source>Opens a pseudo-terminal, prints its path and answers like the device;
logs every frame received, decoded, and misbehaves on request.</source>
        <translation>打开一个伪终端，显示其路径，并像报警器一样应答；
把收到的每一帧解码后记入日志，并可按要求出错。</translation>
    </message>
    <message>
        <source>send replies at the speed of a 9600 bit/s line (about 1.04 ms
a byte)</source>
        <translation>按 9600 bit/s 线路的速度发送应答（每字节约 1.04 ms）</translation>
    </message>
    <message>
        <source>wait MS milliseconds before every reply</source>
        <translation>每次应答前等待 MS 毫秒</translation>
    </message>
    <message>
        <source>send junk bytes before and after every reply</source>
        <translation>在每个应答前后发送乱码字节</translation>
    </message>
    <message>
        <source>the IMEI the identity query shows (an even number of
hexadecimal digits; default 123456789055559999)</source>
        <translation>版本查询显示的IMEI号（偶数个十六进制数字；
默认 123456789055559999）</translation>
    </message>
    <message>
        <source>never answer CODE</source>
        <translation>从不应答 CODE</translation>
    </message>
    <message>
        <source>answer CODE MS milliseconds late</source>
        <translation>晚 MS 毫秒才应答 CODE</translation>
    </message>
    <message>
        <source>answer CODE with N bytes too few</source>
        <translation>应答 CODE 时少发 N 个字节</translation>
    </message>
    <message>
        <source>answer CODE in two bursts with a gap (default 50 ms);
one-byte replies grow to 30 bytes</source>
        <translation>分两段应答 CODE，中间有间隔（默认 50 ms）；
一字节的应答扩为 30 字节</translation>
    </message>
    <message>
        <source>hang up the line when CODE arrives, then exit</source>
        <translation>收到 CODE 时挂断线路，然后退出</translation>
    </message>
    <message>
        <source>after answering CODE, be off the line for MS ms (answer
nothing), then come back as the next device; logs AWAY
and BACK</source>
        <translation>应答 CODE 后离线 MS 毫秒（什么都不应答），然后作为
下一台设备回来；日志记 AWAY 和 BACK</translation>
    </message>
    <message>
        <source>answer the identity query with exactly these bytes (a reply
of another shape)</source>
        <translation>用正好这些字节应答版本查询（另一种形状的应答）</translation>
    </message>
    <message>
        <source>no device: a loopback plug that sends back every byte it
receives</source>
        <translation>没有报警器：环回插头，收到的每个字节都原样送回</translation>
    </message>
    <message>
        <source>no device: a line that sends a text line every MS ms and
answers nothing</source>
        <translation>没有报警器：每 MS 毫秒发送一行文字、什么都不应答的
线路</translation>
    </message>
    <message>
        <source>bad value &apos;%1&apos; for --%2</source>
        <translation>--%2 的值“%1”无效</translation>
    </message>
    <message>
        <source>read the production record: every device as CSV (export), or
PASS and FAIL per station and day (summary);
this PC&apos;s queue for a record server: what waits (status), send it now (sync)</source>
        <translation>读取生产记录：每台设备一行 CSV（export），或每个工位每天的
PASS 和 FAIL 数（summary）；本机送往记录服务器的排队：
等待的记录（status），立即送出（sync）</translation>
    </message>
    <message>
        <source>the language of this run; without it, page 1&apos;s choice
(Chinese until English is chosen)</source>
        <translation>本次运行的界面语言；不给出时用第1页选定的语言
（选英文之前是中文）</translation>
    </message>
    <message>
        <source>the device: COM1-COM6 or a device path (default: page 1&apos;s COM
port); more than once: one lane per port, each writing its own
devices at the same time ([COM2] before each of its lines)</source>
        <translation>报警器所在串口：COM1-COM6 或设备路径（默认为第1页选择的COM口）；
给出多次：每个串口一路，各路同时写入各自的设备（每行前标出
所在串口，如 [COM2]）</translation>
    </message>
    <message>
        <source>export prints a header line and one row per device, oldest first; summary
prints station,day,pass,fail per station and UTC day. status lists the rows
of the store folder&apos;s queue that wait, per server; sync sends them to every
server they wait for (sending twice never doubles a row).
Exit status: 0 printed (sync: nothing waits any more), 1 the record could
not be read (sync: rows still wait), 2 bad usage.</source>
        <translation>export 先输出标题行，再每台设备一行，从最早的开始；summary 按工位
和UTC日期输出 station,day,pass,fail。status 按服务器列出设置文件夹中
排队等待送出的记录；sync 把它们送往各自的服务器（送两次也不会重复）。
退出状态：0 已输出（sync：已没有等待的记录），1 无法读取生产记录
（sync：仍有记录等待），2 用法错误。</translation>
    </message>
    <message>
        <source>also reachable through the symbolic link PATH (removed on exit);
repeated: one device per PATH, each on a pseudo-terminal of
its own, with the same options</source>
        <translation>也可经符号链接 PATH 访问（退出时删除）；
重复给出：每个 PATH 一台设备，各用自己的伪终端，
选项相同</translation>
    </message>
    <message>
        <source>write the log to FILE as well as to standard output; with
several --link, one --log per link in the same order (the
devices&apos; logs then go to their files only)</source>
        <translation>日志除写到标准输出外也写入 FILE；有多个 --link 时，
按同样的顺序每个链接一个 --log（各设备的日志
这时只写入各自的文件）</translation>
    </message>
    <message>
        <source>--log: one per --link, or none</source>
        <translation>--log：每个 --link 一个，或者都不给</translation>
    </message>
</context>
</TS>
