import csv, os, sys
def write(fname, rows):
    with open(fname,'w',newline='',encoding='utf-8') as f:
        csv.writer(f).writerows(rows)
titles=["No","품목코드","품목명","규격","단위","재료비","인건비","원가","표준판가","표준마진","최저판가","최저마진","비고1","비고2","해외표준","해외대리점","판매처"]
for n in range(1,9):
    if n>1: titles.append(f"가격{n}")
    titles.append(f"조건{n}")
titles=titles[:32]
assert len(titles)==32, len(titles)
def row(no,code,name,mat,lab,std,mn,ov,ag,cust,conds):
    r=[no,code,name,"","EA",mat,lab,"",std,"",mn,"","","",ov,ag,cust]
    r+=conds
    r+=[""]*(32-len(r))
    return r
os.makedirs('price',exist_ok=True); os.makedirs('short',exist_ok=True); os.makedirs('letters',exist_ok=True); os.makedirs('big',exist_ok=True)
write('price/종합단가.csv',[titles,
 row(1,"QW-100","도어락 본체",13000,2000,31000,26000,29,23,"가나상사",["MOQ 1000개","85000","MOQ 5000개"]),
 [""]*32,
 row(3,"","코드 없는 행",1,1,1,1,1,1,"없음",[]),
 row(4,"QS-999","미등록 품목",100,0,300,250,1,1,"다라전자",["1개 이상"]),
 row(5,"QW-200","도어락 커버",600,100,1600,1300,2,2,"가나상사",["100개"]),
])
write('short/종합단가.csv',[titles[:20], row(1,"QW-100","도어락 본체",13000,2000,31000,26000,29,23,"가나상사",[])[:20]])
write('letters/종합단가.csv',[titles,
 row(1,"QW-100","도어락 본체",13000,2000,31000,26000,29,23,"가나상사",[]),
 row(2,"QW-200","도어락 커버","6백",100,1600,1300,2,2,"가나상사",[]),
])
big=[titles]
for i in range(5000):
    big.append(row(i+1,f"QW-{i:05d}",f"대량 품목 {i}",1000+i,100,3000+i,2500+i,3,2,f"거래처{i%50}",["MOQ 100",str(2900+i),"MOQ 500"]))
write('big/종합단가.csv',big)
ct=["구분","거래처코드","거래처명","담당자","전화","휴대폰","이메일","그룹","검색어","그룹2"]
for d in ['coms','coms2','comsshort','comsemoji']: os.makedirs(d,exist_ok=True)
write('coms/거래처등록.csv',[ct,
 ["매출","C001","가나상사","김철수","02-123-4567","010-1111-2222","kim@ganada.co.kr","VIP","가나","서울"],
 ["매입","C002","다라전자","이영희","031-222-3333","","lee@dara.kr","일반","다라",""],
 ["매출","","코드 없는 거래처","","","","","","",""],
 ["매출","C001","가나상사(주)","김철수","02-123-4567","010-1111-2222","kim@ganada.co.kr","VIP","가나","서울"],
 ["매출","C003","마바 \"유통\" 100%_","박민수","","","","일반","마바","부산\\지점"],
])
write('coms2/거래처등록.csv',[ct,
 ["매입","C002","다라전자 본사","이영희","031-222-3333","010-9999-0000","lee@dara.kr","일반","다라","경기"],
 ["매출","C004","사아무역","최지훈","","","","신규","사아",""],
])
write('comsshort/거래처등록.csv',[ct[:8],["매출","C001","가나상사","김철수","","","",""]])
write('comsemoji/거래처등록.csv',[ct,
 ["매출","C001","가나상사","김철수","","","","","",""],
 ["매출","C009","행복상사😀","","","","","","",""],
])
