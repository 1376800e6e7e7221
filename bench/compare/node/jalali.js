// The Node side of the Jalali comparison (see bench/compare/pure_compare.cpp for the client's).
//   node jalali.js dump OUT | time ROUNDS
'use strict';
const fs = require('fs');
const jalaali = require('jalaali-js');

function everyDay() {
    const days = [];
    // UTC arithmetic, so no daylight-saving day is skipped or repeated.
    for (let t = Date.UTC(1900, 0, 1); t <= Date.UTC(2100, 11, 31); t += 86400000) {
        const d = new Date(t);
        days.push([d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate()]);
    }
    return days;
}

function median(values) {
    values.sort((a, b) => a - b);
    return values[Math.floor(values.length / 2)];
}

function timeRounds(rounds, work) {
    const times = [];
    for (let i = 0; i < rounds; ++i) {
        const start = process.hrtime.bigint();
        work();
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return median(times);
}

const [mode, arg] = process.argv.slice(2);
const days = everyDay();
if (mode === 'dump') {
    const lines = [];
    for (const [gy, gm, gd] of days) {
        const j = jalaali.toJalaali(gy, gm, gd);
        const g = jalaali.toGregorian(j.jy, j.jm, j.jd);
        lines.push(`${gy}-${gm}-${gd} ${j.jy}-${j.jm}-${j.jd} ${g.gy}-${g.gm}-${g.gd}`);
    }
    fs.writeFileSync(arg, lines.join('\n') + '\n');
} else if (mode === 'time') {
    const rounds = Math.max(1, parseInt(arg, 10));
    const jalali = days.map(([gy, gm, gd]) => jalaali.toJalaali(gy, gm, gd));
    let sink = 0;
    const toJalali = () => {
        for (const [gy, gm, gd] of days) {
            const j = jalaali.toJalaali(gy, gm, gd);
            sink += j.jy + j.jm + j.jd;
        }
    };
    const toGregorian = () => {
        for (const j of jalali) {
            const g = jalaali.toGregorian(j.jy, j.jm, j.jd);
            sink += g.gy + g.gm + g.gd;
        }
    };
    // Warm-up rounds let the JIT compile both loops before they are timed.
    for (let i = 0; i < 5; ++i) { toJalali(); toGregorian(); }
    console.log(`median-ms to-jalali ${timeRounds(rounds, toJalali).toFixed(4)}`);
    console.log(`median-ms to-gregorian ${timeRounds(rounds, toGregorian).toFixed(4)}`);
    console.log(`days ${days.length} checksum ${sink}`);
} else {
    console.error('usage: node jalali.js dump OUT | time ROUNDS');
    process.exit(2);
}
