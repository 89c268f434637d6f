// Creates the classes the game reads (one file per class in seed/) with the master key and
// inserts their rows. Usage: node seed.js SERVER_URL   (keys from the environment, as for
// server.js). Exits non-zero, naming the class and the answer, when the server refuses.
'use strict';

const fs = require('fs');
const path = require('path');

const serverUrl = process.argv[2];
if (!serverUrl) {
  console.error('seed.js: usage: node seed.js SERVER_URL');
  process.exit(2);
}
const headers = {
  'Content-Type': 'application/json',
  'X-Parse-Application-Id': process.env.PARSE_APP_ID || '',
  'X-Parse-Master-Key': process.env.PARSE_MASTER_KEY || '',
};

async function call(method, route, body) {
  const response = await fetch(`${serverUrl}/${route}`, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(15000),
  });
  const text = await response.text();
  if (!response.ok) {
    throw new Error(`${method} ${route}: HTTP ${response.status}: ${text}`);
  }
  return text;
}

// Rows name the server's own level files as {{LEVELS_URL}}/<file>.
const levelsUrl = `${new URL(serverUrl).origin}/levels`;

async function seedClass(file) {
  const seed = JSON.parse(fs.readFileSync(file, 'utf8').split('{{LEVELS_URL}}').join(levelsUrl));
  const className = seed.className;
  if (!className) {
    throw new Error(`${file}: no "className"`);
  }
  await call('POST', `schemas/${className}`, {
    className,
    fields: seed.fields || {},
    classLevelPermissions: seed.classLevelPermissions,
  });
  for (const row of seed.rows || []) {
    await call('POST', `classes/${className}`, row);
  }
  return `${className} (${(seed.rows || []).length} rows)`;
}

(async () => {
  const folder = path.join(__dirname, 'seed');
  const files = fs.readdirSync(folder).filter((name) => name.endsWith('.json')).sort();
  const done = [];
  for (const name of files) {
    try {
      done.push(await seedClass(path.join(folder, name)));
    } catch (error) {
      console.error(`seed.js: ${name}: ${error.message}`);
      process.exit(1);
    }
  }
  console.log(`seeded ${done.join(', ')}`);
})();
