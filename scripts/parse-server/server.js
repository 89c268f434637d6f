// A Parse server for the tests and for local play. Everything comes from the environment so
// that no key is written into the project: see start.sh.
'use strict';

const fs = require('fs');
const path = require('path');

function required(name) {
  const value = process.env[name];
  if (!value) {
    console.error(`server.js: the environment variable ${name} is not set`);
    process.exit(2);
  }
  return value;
}

const port = Number(required('PARSE_PORT'));
const levelsDir = process.env.PARSE_LEVELS_DIR || '';
// The server's own log files go into the run's state folder, never into the working
// directory. Its default logger is made when the module loads, so the folder is set first.
const logsFolder = required('PARSE_LOGS_DIR');
process.env.PARSE_SERVER_LOGS_FOLDER = logsFolder;
const { ParseServer } = require('parse-server');

// Level archives and button pictures beside the backend, as the catalogue's addresses name
// them: GET /levels/<file name>, plain names only.
function serveLevelFiles(request, response, next) {
  const match = /^\/levels\/([A-Za-z0-9_.-]+)$/.exec(request.path || '');
  if (!levelsDir || request.method !== 'GET' || !match || match[1].startsWith('.')) {
    next();
    return;
  }
  const file = path.join(levelsDir, match[1]);
  fs.readFile(file, (error, data) => {
    if (error) {
      response.status(404).send('no such level file');
      return;
    }
    response.type(file.endsWith('.png') ? 'image/png' : 'application/zip').send(data);
  });
}
const mountPath = '/1';

ParseServer.startApp({
  appId: required('PARSE_APP_ID'),
  masterKey: required('PARSE_MASTER_KEY'),
  restAPIKey: required('PARSE_REST_API_KEY'),
  databaseURI: required('PARSE_DATABASE_URI'),
  port,
  host: '127.0.0.1',
  mountPath,
  serverURL: `http://127.0.0.1:${port}${mountPath}`,
  masterKeyIps: ['127.0.0.1', '::1', '::ffff:127.0.0.1'],
  // The game never creates classes; the seed does, with the master key.
  allowClientClassCreation: false,
  enableAnonymousUsers: false,
  middleware: serveLevelFiles,
  logsFolder,
  logLevel: process.env.PARSE_LOG_LEVEL || 'warn',
  silent: process.env.PARSE_LOG_LEVEL ? false : true,
}).catch((error) => {
  console.error(`server.js: the Parse server did not start: ${error && error.message}`);
  process.exit(1);
});

process.on('unhandledRejection', (error) => {
  console.error(`server.js: ${error && error.stack ? error.stack : error}`);
});
