// The Node side of the plain-text comparison: html-to-text on the same answer file.
//   node text.js time FILE ROUNDS | dump FILE OUT
'use strict';
const fs = require('fs');
const { compile } = require('html-to-text');

// No word wrapping (the client keeps paragraphs whole); the converter is compiled once, as a
// program converting many answers would.
const convert = compile({ wordwrap: false });

const [mode, file, arg] = process.argv.slice(2);
const html = fs.readFileSync(file, 'utf8');
if (mode === 'time') {
    const rounds = Math.max(1, parseInt(arg, 10));
    let sink = 0;
    for (let i = 0; i < 3; ++i) sink += convert(html).length;
    const times = [];
    for (let i = 0; i < rounds; ++i) {
        const start = process.hrtime.bigint();
        sink += convert(html).length;
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    times.sort((a, b) => a - b);
    console.log(`median-ms plain-text ${times[Math.floor(times.length / 2)].toFixed(4)}`);
    console.log(`checksum ${sink}`);
} else if (mode === 'dump') {
    fs.writeFileSync(arg, convert(html));
} else {
    console.error('usage: node text.js time FILE ROUNDS | dump FILE OUT');
    process.exit(2);
}
