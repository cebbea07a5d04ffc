; Controller types this program drives.
; [TYPE]: the list of types and what a new screen starts with.
; One section per type: c = colour modes offered (single, two, three colours),
; S<i>/D<i>/T<i> = widest screen at height 16*i for each mode (0: not offered),
; w = link mask (1 serial, 2 network, 4 GPRS, 8 USB disk), prg = programs per
; screen, p = regions per program, t = region kinds (0x02 subtitle, 0x04
; image/text, 0x08 time, 0x10 dial, 0x20 multi-function, 0x40 timer, 0x80 sensor).
; [ID]: type id -> type name and type name -> type id.

[TYPE]
c=5
0=KT-R5
1=KT-R6
2=KT-U3
3=KT-S1
4=KT-G1
default=KT-R5
default moudle=通用P10单红

[ID]
161=KT-R5
KT-R5=161
163=KT-R6
KT-R6=163
164=KT-U3
KT-U3=164
165=KT-S1
KT-S1=165
166=KT-G1
KT-G1=166

[KT-R5]
c=3
S1=2048
S2=1536
S3=1024
S4=768
S6=512
S8=384
D1=1024
D2=768
D3=512
D4=384
D6=256
D8=192
T1=1024
T2=768
T3=512
T4=384
T6=256
T8=192
w=11
prg=12
p=3
t=254

[KT-R6]
c=3
S1=4096
S2=3072
S3=2048
S4=1536
S6=1024
S8=768
S12=512
S16=384
D1=2048
D2=1536
D3=1024
D4=768
D6=512
D8=384
T1=2048
T2=1536
T3=1024
T4=768
T6=512
T8=384
w=11
prg=20
p=8
t=254

[KT-U3]
c=2
S1=1024
S2=512
S4=256
D1=512
D2=256
D4=128
w=9
prg=6
p=3
t=62

[KT-S1]
c=1
S1=512
S2=256
w=1
prg=4
p=2
t=14

[KT-G1]
c=3
S1=1024
S2=512
D1=512
D2=256
T1=512
T2=256
w=6
prg=8
p=4
t=254
